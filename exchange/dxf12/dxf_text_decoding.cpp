/*
 * A plain pass-through: callers choose only how single-byte characters are treated, while the form
 * of numbered codes is fixed here.
 */
#include "exchange/dxf12/dxf_text_decoding.h"

#include "exchange/text/exchange_text_converter.h"

namespace exchange {

std::string DecodeDxfText(std::string_view text, bool keepSingleByte) {
    return ExchangeTextConverter::FromDxfText(text, keepSingleByte,
                                              ExchangeTextConverter::NumberedCode::FullWidth);
}

} // namespace exchange
