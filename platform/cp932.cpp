/*
 * Converts text between UTF-8 and code page 932 through iconv. The strict conversions pass through
 * ConvertWhole, which gives a result when the whole input was consumed and nullopt otherwise. The
 * lossy ones go on past a sequence that will not convert and put a replacement in its place. When
 * the converter cannot be opened, the strict functions return nullopt and the lossy ones an empty
 * string.
 */
#include "platform/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

// Stands outside the unnamed namespace because the header declares it for Utf8ToCp932Converter to
// point to.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid()) {
            iconv_close(m_cd);
        }
    }
    // A copy would close the same descriptor a second time.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // iconv_open reports failure as -1, not as a null pointer.
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts in as far as it goes; returns the bytes of in consumed.
    size_t Convert(std::string_view in, std::string& out) {
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means the buffer is full, so the loop goes on with it emptied. Any other
            // error leaves src at the offending or cut-off sequence, and the returned count then
            // covers just the bytes before it.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                break;
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // Null input makes iconv write out what it still holds and return to its initial state, so
        // the handle can take another text even after a failed one.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return in.size() - srcLeft;
    }

    // One call of iconv; true when it converted everything it was given.
    bool Step(char** src, size_t* srcLeft, char** dst, size_t* dstLeft) {
        return iconv(m_cd, src, srcLeft, dst, dstLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t m_cd;
};

namespace {

// Empty input gives an empty string, not nullopt, as long as the handle is valid.
std::optional<std::string> ConvertWhole(IconvHandle& cd, std::string_view in) {
    if (!cd.Valid()) {
        return std::nullopt;
    }
    std::string out;
    if (cd.Convert(in, out) != in.size()) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    IconvHandle cd("UTF-8", "CP932");
    return ConvertWhole(cd, cp932);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return Utf8ToCp932Converter().Convert(utf8);
}

Utf8ToCp932Converter::Utf8ToCp932Converter()
    : m_handle(std::make_unique<IconvHandle>("CP932", "UTF-8")) {}

// Defined here, where IconvHandle is complete, as unique_ptr cannot delete an incomplete type.
Utf8ToCp932Converter::~Utf8ToCp932Converter() = default;

std::optional<std::string> Utf8ToCp932Converter::Convert(std::string_view utf8) {
    return ConvertWhole(*m_handle, utf8);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    IconvHandle cd("UTF-8", "CP932");
    std::string out;
    if (!cd.Valid()) {
        return out;
    }
    while (!cp932.empty()) {
        size_t used = cd.Convert(cp932, out);
        cp932.remove_prefix(used);
        if (!cp932.empty()) {
            out += "\xEF\xBF\xBD";
            // A lead byte takes the byte after it along, so a bad pair gives one mark: 41 81 20 42
            // becomes A, U+FFFD, B. At least one byte goes each time, which makes the loop end.
            size_t skip =
                IsCp932LeadByte(static_cast<unsigned char>(cp932[0])) && cp932.size() > 1 ? 2 : 1;
            cp932.remove_prefix(skip);
        }
    }
    return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8, size_t maxBytes) {
    IconvHandle cd("CP932", "UTF-8");
    std::string out(maxBytes, '\0');
    if (!cd.Valid()) {
        return {};
    }
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = maxBytes;
    while (srcLeft > 0 && dstLeft > 0) {
        // errno is read only after a failed step. On E2BIG iconv has written no part of the
        // character that did not fit: with maxBytes 3, two double-byte characters give the first
        // one's 2 bytes.
        if (cd.Step(&src, &srcLeft, &dst, &dstLeft) || errno == E2BIG) {
            break;
        }
        // Not UTF-8, or no form in code page 932: one "?" for the whole character.
        *dst++ = '?';
        --dstLeft;
        // Drops the first byte whatever it is, then the UTF-8 continuation bytes (10xxxxxx) after
        // it.
        do {
            ++src;
            --srcLeft;
        } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
    }
    out.resize(maxBytes - dstLeft);
    return out;
}

} // namespace platform
