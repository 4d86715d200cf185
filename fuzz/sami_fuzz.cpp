// libFuzzer target over load + split: the reader's byte loop and the splitter on any bytes.
// Besides crashes and sanitizer reports it stops on any difference between the splitter and
// the literal steps, and on a failed split that changed the table.

#include "subtitles/errors.h"
#include "subtitles/sami_reader.h"
#include "subtitles/sami_splitter.h"
#include "tests/literal_splitter/literal_splitter.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string body = RewriteSAMIBytes(bytes, 8);

    std::string tag = bytes;
    ConvertColorAttr(tag);
    require(ColorNameToHex(bytes).size() <= std::max<std::size_t>(size, 9));

    const SAMITable previous = {SAMIData{}, SAMIData{1, "old"}};
    SAMITable items = previous;
    std::optional<std::string> error;
    try {
        ParseSAMIBody(body, items);
    } catch (const EConvertError& rejected) {
        error = rejected.what();
    }
    require(!items.empty() && items.size() <= SAMICapacity);
    if (error)
        require(items == previous);

    // The literal steps are quadratic: compare on the short bodies that fuzzing mostly makes.
    if (body.size() <= 8192) {
        const LiteralSplit literal = SplitLiterally(body, previous);
        require(literal.error == error);
        if (!error)
            require(items == literal.table);
    }
    return 0;
}
