#include "engine/commands/element_param_dialog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/input/dialog_numbers.h"
#include "platform/number_text.h"

namespace commands {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr std::string_view Standard = "標準";
constexpr double PadStep = 0.1;

constexpr std::pair<int, std::string_view> ParamTexts[] = {
    {BatchParameterCaption, "パラメータの一括変更"},
    {ParameterChangeCaption, "パラメータの変更"},
    {26060, Standard},
    {26061, "始点座標 X1(&X)："},
    {26062, "始点座標 Y1(&Y)："},
    {26063, "終点座標 X2(&E)："},
    {26064, "終点座標 Y2(&N)："},
    {26065, "中心座標 X(&X)："},
    {26066, "中心座標 Y(&Y)："},
    {26067, "半径(&R)："},
    {26068, "始点角度(&A)："},
    {26069, "終点角度(&E)："},
    {26070, "加工深さ(&D)："},
    {26071, "逃げ高さ(&U)："},
    {26072, "切削速度(&C)："},
    {26073, "下降速度(&S)："},
};

// The edits in the order of the field array.
constexpr std::array<int, 12> EditOrder = {
    CoordinateEdit1, CoordinateEdit2, CoordinateEdit3,  CoordinateEdit4,
    CoordinateEdit5, DepthEdit,       EscapeHeightEdit, CutSpeedEdit,
    OffsetXEdit,     OffsetYEdit,     PlungeSpeedEdit,  RightwardEdit,
};
constexpr size_t CoordinateCount = 5;

size_t FieldIndex(int editId) {
    for (size_t i = 0; i < EditOrder.size(); ++i) {
        if (EditOrder[i] == editId) {
            return i;
        }
    }
    return 0;
}

bool IsStandardZ(double z) {
    return z == HUGE_VAL;
}

// A Z value as the dialog shows it: the absolute value for a depth, the value for an escape
// height, "標準" for +inf.
std::string ZText(double z, bool depth) {
    if (IsStandardZ(z)) {
        return std::string(Standard);
    }
    return FieldText3(depth ? std::fabs(z) : z);
}

std::string SpeedText(int32_t speed) {
    return speed == 0 ? std::string(Standard) : std::to_string(speed);
}

// What the selection of several elements holds.
struct SelectionSummary {
    bool firstCutting = true;
    bool mixedKinds = false;
    bool allLines = true;
    bool allArcs = true;
    bool ownEscape = false;
    bool ownDepth = false;
    bool ownCutSpeed = false;
    bool ownPlungeSpeed = false;
};

SelectionSummary Summarise(const std::vector<ElementRecord*>& copies) {
    SelectionSummary s;
    for (size_t i = 0; i < copies.size(); ++i) {
        const ElementRecord& r = *copies[i];
        const bool cutting = IsCuttingPen(r.pen);
        if (i == 0) {
            s.firstCutting = cutting;
        } else if (cutting != s.firstCutting) {
            s.mixedKinds = true;
        }
        s.allLines = s.allLines && r.type == ElementType::Line;
        s.allArcs = s.allArcs && r.type == ElementType::Arc;
        const bool ownZ = !IsStandardZ(ZValueOf(r));
        (cutting ? s.ownDepth : s.ownEscape) |= ownZ;
        s.ownCutSpeed |= CutSpeedOf(r) != 0;
        s.ownPlungeSpeed |= PlungeSpeedOf(r) != 0;
    }
    return s;
}

void Mark(ElementRecord& record) {
    if (record.state != 3) {
        record.state = 1;
    }
}

} // namespace

// The values read at OK; a field whose change flag is clear is not applied.
struct CElementParamDialog::ValueInputs {
    double depth = HUGE_VAL;
    double escapeHeight = HUGE_VAL;
    int32_t cutSpeed = 0;
    int32_t plungeSpeed = 0;
};

struct CElementParamDialog::CoordinateInputs {
    std::array<double, CoordinateCount> values{};
};

std::string_view TrimFieldBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string FieldText3(double value) {
    return platform::FormatRealFixed(value, 3);
}

std::string_view ElementParamText(int id) {
    for (const auto& [textId, text] : ParamTexts) {
        if (textId == id) {
            return text;
        }
    }
    return {};
}

double& ZValueOf(ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.depth : record.line.depth;
}
int32_t& CutSpeedOf(ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.cutSpeed : record.line.cutSpeed;
}
int32_t& PlungeSpeedOf(ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.plungeSpeed : record.line.plungeSpeed;
}
double ZValueOf(const ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.depth : record.line.depth;
}
int32_t CutSpeedOf(const ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.cutSpeed : record.line.cutSpeed;
}
int32_t PlungeSpeedOf(const ElementRecord& record) {
    return record.type == ElementType::Arc ? record.arc.plungeSpeed : record.line.plungeSpeed;
}

uint8_t MachiningPenOf(const ElementRecord& record) {
    const bool ownZ = !IsStandardZ(ZValueOf(record));
    if (IsCuttingPen(record.pen)) {
        return ownZ || CutSpeedOf(record) != 0 || PlungeSpeedOf(record) != 0 ? 2 : 1;
    }
    return ownZ ? 6 : 7;
}

CElementParamDialog::CElementParamDialog(int captionId, std::vector<ElementRecord*> copies,
                                         ElementMoves moves)
    : m_captionId(captionId), m_copies(std::move(copies)), m_moves(moves) {}

SpinRange CElementParamDialog::SpinRangeOf(int editId) {
    switch (editId) {
    case DepthEdit:
    case EscapeHeightEdit:
        return {0, 99999, 0.1};
    case CutSpeedEdit:
    case PlungeSpeedEdit:
        return {0, 99999, 1.0};
    case OffsetXEdit:
    case OffsetYEdit:
    case RightwardEdit:
        return {-999999, 999999, 0.1};
    default:
        return {-9999999999.0, 9999999999.0, 1.0};
    }
}

const ParamField& CElementParamDialog::Field(int editId) const {
    return m_fields[FieldIndex(editId)];
}

ParamField& CElementParamDialog::MutableField(int editId) {
    return m_fields[FieldIndex(editId)];
}

void CElementParamDialog::EditText(int editId, std::string text) {
    ParamField& field = MutableField(editId);
    field.text = std::move(text);
    field.changed = true;
}

void CElementParamDialog::Initialise() {
    m_fields = {};
    m_coordinateLabels = {};
    m_coordinateLabelsEnabled = true;
    m_moveMode = ElementMoveMode::XYOffset;
    if (m_copies.size() == 1) {
        FillOne(*m_copies.front());
    } else {
        FillSeveral();
    }
    m_offsetX = 0;
    m_offsetY = 0;
    m_rightward = 0;
    for (const int edit : {OffsetXEdit, OffsetYEdit, RightwardEdit}) {
        MutableField(edit).text = FieldText3(0);
    }
    for (ParamField& field : m_fields) {
        field.changed = false;
    }
}

void CElementParamDialog::FillCoordinates(const ElementRecord& record) {
    if (record.type == ElementType::Arc) {
        const model::ArcTail& arc = record.arc;
        const std::array<double, CoordinateCount> values = {arc.cx, arc.cy, arc.ra, arc.start,
                                                            arc.start + arc.sweep};
        for (size_t i = 0; i < CoordinateCount; ++i) {
            m_coordinateLabels[i] = ArcCoordinateLabels + static_cast<int>(i);
            m_fields[i].text = FieldText3(values[i]);
        }
        return;
    }
    const model::LineTail& line = record.line;
    const std::array<double, 4> values = {line.x1, line.y1, line.x2, line.y2};
    for (size_t i = 0; i < values.size(); ++i) {
        m_coordinateLabels[i] = LineCoordinateLabels + static_cast<int>(i);
        m_fields[i].text = FieldText3(values[i]);
    }
    m_fields[4].visible = false;
}

void CElementParamDialog::FillOne(const ElementRecord& record) {
    FillCoordinates(record);
    if (!IsCuttingPen(record.pen)) {
        for (const int edit : {DepthEdit, CutSpeedEdit, PlungeSpeedEdit}) {
            MutableField(edit).enabled = false;
        }
        MutableField(EscapeHeightEdit).text = ZText(ZValueOf(record), false);
        for (size_t i = 0; i < CoordinateCount; ++i) {
            m_fields[i].enabled = false;
        }
        m_moveMode = ElementMoveMode::None;
        return;
    }
    MutableField(EscapeHeightEdit).enabled = false;
    MutableField(DepthEdit).text = ZText(ZValueOf(record), true);
    MutableField(CutSpeedEdit).text = SpeedText(CutSpeedOf(record));
    MutableField(PlungeSpeedEdit).text = SpeedText(PlungeSpeedOf(record));
}

void CElementParamDialog::FillSeveral() {
    const SelectionSummary s = Summarise(m_copies);
    for (size_t i = 0; i < CoordinateCount; ++i) {
        m_fields[i].enabled = false;
        if (s.allLines && i < 4) {
            m_coordinateLabels[i] = LineCoordinateLabels + static_cast<int>(i);
        } else if (s.allArcs && !m_copies.empty()) {
            m_coordinateLabels[i] = ArcCoordinateLabels + static_cast<int>(i);
        }
    }
    m_coordinateLabelsEnabled = false;
    auto standardUnless = [](bool own) { return own ? std::string() : std::string(Standard); };
    if (s.mixedKinds) {
        MutableField(DepthEdit).text = standardUnless(s.ownDepth);
        MutableField(EscapeHeightEdit).text = standardUnless(s.ownEscape);
        MutableField(CutSpeedEdit).text = standardUnless(s.ownCutSpeed);
        MutableField(PlungeSpeedEdit).text = standardUnless(s.ownPlungeSpeed);
        return;
    }
    if (!s.firstCutting) {
        for (const int edit : {DepthEdit, CutSpeedEdit, PlungeSpeedEdit}) {
            MutableField(edit).enabled = false;
        }
        MutableField(EscapeHeightEdit).text = standardUnless(s.ownEscape);
        m_moveMode = ElementMoveMode::None;
        return;
    }
    MutableField(EscapeHeightEdit).enabled = false;
    MutableField(DepthEdit).text = standardUnless(s.ownDepth);
    MutableField(CutSpeedEdit).text = standardUnless(s.ownCutSpeed);
    MutableField(PlungeSpeedEdit).text = standardUnless(s.ownPlungeSpeed);
}

void CElementParamDialog::SelectMoveMode(ElementMoveMode mode) {
    if (m_moveMode != ElementMoveMode::None && mode != ElementMoveMode::None) {
        m_moveMode = mode;
    }
}

void CElementParamDialog::PressPadButton(int buttonId) {
    int edit = OffsetXEdit;
    double delta = PadStep;
    double* offset = &m_offsetX;
    switch (buttonId) {
    case OffsetYUpButton:
        edit = OffsetYEdit;
        offset = &m_offsetY;
        break;
    case OffsetYDownButton:
        edit = OffsetYEdit;
        offset = &m_offsetY;
        delta = -PadStep;
        break;
    case OffsetXDownButton:
        delta = -PadStep;
        break;
    case RightwardUpButton:
        edit = RightwardEdit;
        offset = &m_rightward;
        break;
    case RightwardDownButton:
        edit = RightwardEdit;
        offset = &m_rightward;
        delta = -PadStep;
        break;
    default:
        break;
    }
    double value = 0;
    input::TextToDouble(Field(edit).text, value);
    *offset = value + delta;
    MutableField(edit).text = FieldText3(*offset);
}

void CElementParamDialog::StepSpin(int editId, bool up) {
    const SpinRange range = SpinRangeOf(editId);
    double value = 0;
    input::TextToDouble(Field(editId).text, value);
    value = std::clamp(value + (up ? range.step : -range.step), range.minimum, range.maximum);
    const bool speed = editId == CutSpeedEdit || editId == PlungeSpeedEdit;
    EditText(editId, speed ? std::to_string(static_cast<int32_t>(value)) : FieldText3(value));
}

ResetParamChoice CElementParamDialog::ResetOffer() const {
    ResetParamChoice choice;
    for (size_t i = 0; i < MachiningValueEdits.size(); ++i) {
        const ParamField& field = Field(MachiningValueEdits[i]);
        choice.enabled[i] = field.enabled && field.visible;
    }
    return choice;
}

void CElementParamDialog::ApplyReset(const ResetParamChoice& choice) {
    for (size_t i = 0; i < MachiningValueEdits.size(); ++i) {
        if (choice.enabled[i] && choice.checked[i]) {
            EditText(MachiningValueEdits[i], std::string(Standard));
        }
    }
}

bool CElementParamDialog::ReadCoordinates(CoordinateInputs& inputs) {
    for (size_t i = 0; i < CoordinateCount; ++i) {
        const ParamField& field = m_fields[i];
        if (field.enabled && field.visible && !input::TextToDouble(field.text, inputs.values[i])) {
            return false;
        }
    }
    return true;
}

bool CElementParamDialog::ReadOffsets() {
    m_offsetX = 0;
    m_offsetY = 0;
    m_rightward = 0;
    if (m_moveMode == ElementMoveMode::XYOffset) {
        return input::TextToDouble(Field(OffsetXEdit).text, m_offsetX) &&
               input::TextToDouble(Field(OffsetYEdit).text, m_offsetY);
    }
    if (m_moveMode == ElementMoveMode::ElementOffset) {
        return input::TextToDouble(Field(RightwardEdit).text, m_rightward);
    }
    return true;
}

bool CElementParamDialog::ReadValues(ValueInputs& inputs) {
    for (const int edit : MachiningValueEdits) {
        ParamField& field = MutableField(edit);
        if (!field.enabled || !field.visible) {
            continue;
        }
        const std::string_view text = TrimFieldBlanks(field.text);
        if (text.empty()) {
            field.changed = false;
            continue;
        }
        const bool height = edit == DepthEdit || edit == EscapeHeightEdit;
        double value = HUGE_VAL;
        if (text == Standard) {
            value = height ? HUGE_VAL : 0;
        } else if (!input::TextToDouble(text, value)) {
            return false;
        } else if (height ? !(value > 0) : (value < 0 || std::trunc(value) > INT32_MAX)) {
            return false;
        }
        switch (edit) {
        case DepthEdit:
            inputs.depth = value;
            break;
        case EscapeHeightEdit:
            inputs.escapeHeight = value;
            break;
        case CutSpeedEdit:
            inputs.cutSpeed = static_cast<int32_t>(value);
            break;
        default:
            inputs.plungeSpeed = static_cast<int32_t>(value);
            break;
        }
    }
    return true;
}

void CElementParamDialog::ApplyCoordinates(ElementRecord& record, const CoordinateInputs& inputs) {
    const auto& v = inputs.values;
    bool changed = false;
    auto take = [&](size_t i, double& slot) {
        if (m_fields[i].changed) {
            slot = v[i];
            changed = true;
        }
    };
    if (record.type == ElementType::Line) {
        take(0, record.line.x1);
        take(1, record.line.y1);
        take(2, record.line.x2);
        take(3, record.line.y2);
    } else {
        model::ArcTail& arc = record.arc;
        take(0, arc.cx);
        take(1, arc.cy);
        if (m_fields[2].changed) {
            arc.ra = v[2];
            arc.rb = v[2];
            changed = true;
        }
        if (m_fields[3].changed) {
            arc.start = v[3];
            arc.sweep = v[4] - arc.start;
            changed = true;
        }
        if (m_fields[4].changed) {
            arc.sweep = v[4] - arc.start;
            changed = true;
        }
    }
    if (changed) {
        Mark(record);
    }
}

void CElementParamDialog::ApplyToCutting(ElementRecord& record, const ValueInputs& inputs) {
    switch (m_moveMode) {
    case ElementMoveMode::XYOffset:
        if (m_offsetX != 0 || m_offsetY != 0) {
            m_moves.translate(record, m_offsetX, m_offsetY);
            Mark(record);
        }
        break;
    case ElementMoveMode::ElementOffset:
        if (m_rightward != 0) {
            m_moves.offset(record, m_rightward, 1);
            Mark(record);
            if (record.type == ElementType::Arc && (record.arc.ra <= 0 || record.arc.rb <= 0)) {
                record.state = 3;
            }
        }
        break;
    case ElementMoveMode::Reverse:
        m_moves.reverse(record);
        Mark(record);
        break;
    case ElementMoveMode::None:
        break;
    }
    if (Field(DepthEdit).changed) {
        ZValueOf(record) = IsStandardZ(inputs.depth) ? HUGE_VAL : -inputs.depth;
        Mark(record);
    }
    if (Field(CutSpeedEdit).changed) {
        CutSpeedOf(record) = inputs.cutSpeed;
        Mark(record);
    }
    if (Field(PlungeSpeedEdit).changed) {
        PlungeSpeedOf(record) = inputs.plungeSpeed;
        Mark(record);
    }
    record.pen = MachiningPenOf(record);
}

void CElementParamDialog::ApplyToConnecting(ElementRecord& record, const ValueInputs& inputs) {
    if (Field(EscapeHeightEdit).changed) {
        ZValueOf(record) = inputs.escapeHeight;
        Mark(record);
        record.pen = MachiningPenOf(record);
    }
}

bool CElementParamDialog::Accept() {
    CoordinateInputs coordinates;
    ValueInputs values;
    if (!ReadCoordinates(coordinates) || !ReadOffsets() || !ReadValues(values)) {
        return false;
    }
    // The edits go into fresh copies first, so that an error leaves every copy as it was.
    std::vector<ElementRecord> edited;
    edited.reserve(m_copies.size());
    for (const ElementRecord* copy : m_copies) {
        edited.push_back(*copy);
    }
    if (edited.size() == 1 && IsCuttingPen(edited.front().pen)) {
        ElementRecord& only = edited.front();
        ApplyCoordinates(only, coordinates);
        // The element store refuses an arc without a radius or a sweep.
        if (only.type == ElementType::Arc && (!(only.arc.ra > 0) || only.arc.sweep == 0)) {
            return false;
        }
    }
    for (ElementRecord& record : edited) {
        if (IsCuttingPen(record.pen)) {
            ApplyToCutting(record, values);
        } else {
            ApplyToConnecting(record, values);
        }
    }
    for (size_t i = 0; i < edited.size(); ++i) {
        *m_copies[i] = std::move(edited[i]);
    }
    return true;
}

} // namespace commands
