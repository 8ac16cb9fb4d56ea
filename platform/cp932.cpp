#include "platform/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid()) {
            iconv_close(m_cd);
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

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
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                break;
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return in.size() - srcLeft;
    }

private:
    iconv_t m_cd;
};

std::optional<std::string> ConvertWhole(const char* to, const char* from, std::string_view in) {
    IconvHandle cd(to, from);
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
    return ConvertWhole("UTF-8", "CP932", cp932);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return ConvertWhole("CP932", "UTF-8", utf8);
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
            size_t skip = IsCp932LeadByte(static_cast<unsigned char>(cp932[0])) && cp932.size() > 1 ? 2 : 1;
            cp932.remove_prefix(skip);
        }
    }
    return out;
}

} // namespace platform
