/*
 * Turns drawing calls into a list of entries and that list into text. A call that changes the pen,
 * brush, raster operation, position or clip updates that state first, then goes through Record,
 * which appends an entry stamped with the current state; the caller adds its own arguments to the
 * entry. Describe walks the list and picks the fields to print by kind. The clip is tracked for
 * RectVisible and does not filter what is recorded, so drawing outside it still leaves an entry.
 */
#include "platform/recording_device.h"

#include <cstdio>
#include <string>

namespace platform {

namespace {

// There is no default label, so a compiler that checks enum switches can point out a kind added
// without a name. The final return covers a value that matches no enumerator.
const char* KindName(DrawCallKind kind) {
    switch (kind) {
    case DrawCallKind::SelectPen:
        return "SelectPen";
    case DrawCallKind::SelectBrush:
        return "SelectBrush";
    case DrawCallKind::SetRop2:
        return "SetRop2";
    case DrawCallKind::MoveTo:
        return "MoveTo";
    case DrawCallKind::LineTo:
        return "LineTo";
    case DrawCallKind::Polyline:
        return "Polyline";
    case DrawCallKind::Polygon:
        return "Polygon";
    case DrawCallKind::Rectangle:
        return "Rectangle";
    case DrawCallKind::Ellipse:
        return "Ellipse";
    case DrawCallKind::Arc:
        return "Arc";
    case DrawCallKind::SetPixel:
        return "SetPixel";
    case DrawCallKind::StretchImage:
        return "StretchImage";
    case DrawCallKind::ResetClip:
        return "ResetClip";
    case DrawCallKind::IntersectClipRect:
        return "IntersectClipRect";
    case DrawCallKind::ExcludeClipRect:
        return "ExcludeClipRect";
    }
    return "?";
}

// Two digits a channel, zero-padded so the width stays fixed: red 255, green 0, blue 10 gives
// "ff000a". Six digits and the terminator take 7 of the 8 bytes.
std::string HexColor(Color color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
    return text;
}

std::string DescribeBrush(const Brush& brush) {
    if (brush.style == BrushStyle::Null) {
        return "null";
    }
    std::string text = "solid/";
    text.append(HexColor(brush.color));
    return text;
}

// The longest case is four numbers of 11 characters and three commas, 47 characters, so the buffer
// cannot cut the text short.
std::string DescribeRect(const DeviceRect& rect) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

} // namespace

std::string DescribePen(const Pen& pen) {
    char text[48];
    // A null pen still prints its width and colour, unlike a null brush. The temporary string from
    // HexColor lives until the end of this statement, so its c_str stays valid during the call.
    std::snprintf(text, sizeof text, "%s/%d/%s", pen.style == PenStyle::Null ? "null" : "solid",
                  pen.width, HexColor(pen.color).c_str());
    return text;
}

// The bounds are kept apart from the clip because the clip shrinks with later calls and ResetClip
// needs the starting rectangle again.
RecordingDevice::RecordingDevice(const DeviceRect& bounds) : m_bounds(bounds), m_clip(bounds) {}

// Returns copies, so the result stays usable after ClearCalls or further drawing.
std::vector<DrawCall> RecordingDevice::CallsOf(DrawCallKind kind) const {
    std::vector<DrawCall> calls;
    for (const DrawCall& call : m_calls) {
        if (call.kind == kind) {
            calls.push_back(call);
        }
    }
    return calls;
}

std::string RecordingDevice::Describe() const {
    std::string text;
    for (const DrawCall& call : m_calls) {
        text += KindName(call.kind);
        switch (call.kind) {
        case DrawCallKind::SelectPen:
            text.append(" ").append(DescribePen(call.pen));
            break;
        case DrawCallKind::SelectBrush:
            text.append(" ").append(DescribeBrush(call.brush));
            break;
        case DrawCallKind::SetRop2:
            text.append(" ").append(std::to_string(call.rop));
            break;
        case DrawCallKind::StretchImage:
            text.append(" ").append(DescribeRect(call.rect));
            // For this kind points[0] holds the image's size, not a position: a 16 by 8 image
            // prints "image=16x8".
            text.append(" image=")
                .append(std::to_string(call.points[0].x))
                .append("x")
                .append(std::to_string(call.points[0].y));
            break;
        case DrawCallKind::Arc:
            text.append(" ").append(DescribeRect(call.rect));
            for (const DevicePoint& point : call.points) {
                text.append(" ")
                    .append(std::to_string(point.x))
                    .append(",")
                    .append(std::to_string(point.y));
            }
            break;
        case DrawCallKind::Rectangle:
        case DrawCallKind::Ellipse:
        case DrawCallKind::IntersectClipRect:
        case DrawCallKind::ExcludeClipRect:
            text.append(" ").append(DescribeRect(call.rect));
            break;
        // MoveTo, LineTo, Polyline, Polygon and SetPixel print their points here; ResetClip has
        // none and prints its name alone.
        default:
            for (const DevicePoint& point : call.points) {
                char coordinates[32];
                std::snprintf(coordinates, sizeof coordinates, " %d,%d", point.x, point.y);
                text += coordinates;
            }
            break;
        }
        if (call.kind == DrawCallKind::SetPixel) {
            text.append(" color=").append(HexColor(call.color));
        }
        const bool filled = call.kind == DrawCallKind::Polygon ||
                            call.kind == DrawCallKind::Rectangle ||
                            call.kind == DrawCallKind::Ellipse;
        // Pen and raster operation are printed just for calls that draw outlines; the brush
        // follows for the shapes that also have an inside.
        if (filled || call.kind == DrawCallKind::LineTo || call.kind == DrawCallKind::Polyline ||
            call.kind == DrawCallKind::Arc) {
            text.append(" pen=").append(DescribePen(call.pen));
            text.append(" rop=").append(std::to_string(call.rop));
        }
        if (filled) {
            text.append(" brush=").append(DescribeBrush(call.brush));
        }
        text += "\n";
    }
    return text;
}

// The returned reference points into m_calls, so it must be filled in before the next Record,
// which may move the entries. State is copied as it stands now, so a state change has to be stored
// before this is called.
DrawCall& RecordingDevice::Record(DrawCallKind kind) {
    DrawCall& call = m_calls.emplace_back();
    call.kind = kind;
    call.rop = m_rop;
    call.pen = m_pen;
    call.brush = m_brush;
    return call;
}

Pen RecordingDevice::SelectPen(const Pen& pen) {
    Pen old = m_pen;
    m_pen = pen;
    Record(DrawCallKind::SelectPen);
    return old;
}

Brush RecordingDevice::SelectBrush(const Brush& brush) {
    Brush old = m_brush;
    m_brush = brush;
    Record(DrawCallKind::SelectBrush);
    return old;
}

int RecordingDevice::SetRop2(int rop) {
    int old = m_rop;
    m_rop = rop;
    Record(DrawCallKind::SetRop2);
    return old;
}

DevicePoint RecordingDevice::MoveTo(int x, int y) {
    DevicePoint old = m_position;
    m_position = {x, y};
    // The entry gets the new position; the old one goes back to the caller, who can use it to
    // restore.
    Record(DrawCallKind::MoveTo).points = {m_position};
    return old;
}

void RecordingDevice::LineTo(int x, int y) {
    m_position = {x, y};
    // Just the end point is kept. The start is the position left by the preceding MoveTo or
    // LineTo.
    Record(DrawCallKind::LineTo).points = {m_position};
}

void RecordingDevice::Polyline(std::span<const DevicePoint> points) {
    // The points are copied, so the caller may reuse its array. The current position does not
    // change, and an empty span is still recorded.
    Record(DrawCallKind::Polyline).points.assign(points.begin(), points.end());
}

void RecordingDevice::Polygon(std::span<const DevicePoint> points) {
    Record(DrawCallKind::Polygon).points.assign(points.begin(), points.end());
}

void RecordingDevice::Rectangle(const DeviceRect& rect) {
    Record(DrawCallKind::Rectangle).rect = rect;
}

bool RecordingDevice::Ellipse(const DeviceRect& box) {
    // A refused box returns before Record, so it leaves no trace in the list; Arc does the same.
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    Record(DrawCallKind::Ellipse).rect = box;
    return true;
}

bool RecordingDevice::Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) {
    if (!IsDrawableEllipseBox(box)) {
        return false;
    }
    DrawCall& call = Record(DrawCallKind::Arc);
    call.rect = box;
    call.points = {start, end};
    return true;
}

void RecordingDevice::SetPixel(int x, int y, Color color) {
    DrawCall& call = Record(DrawCallKind::SetPixel);
    call.points = {{x, y}};
    call.color = color;
}

void RecordingDevice::StretchImage(const DeviceRect& destination, const ImageSource& image) {
    DrawCall& call = Record(DrawCallKind::StretchImage);
    call.rect = destination;
    call.points = {{image.Width(), image.Height()}};
}

void RecordingDevice::ResetClip() {
    m_clip.Reset(m_bounds);
    Record(DrawCallKind::ResetClip);
}

void RecordingDevice::IntersectClipRect(const DeviceRect& rect) {
    m_clip.Intersect(rect);
    Record(DrawCallKind::IntersectClipRect).rect = rect;
}

void RecordingDevice::ExcludeClipRect(const DeviceRect& rect) {
    m_clip.Exclude(rect);
    Record(DrawCallKind::ExcludeClipRect).rect = rect;
}

} // namespace platform
