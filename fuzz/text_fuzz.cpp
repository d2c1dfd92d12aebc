// Text files cut at blanks and at fixed widths; the first byte picks the layout.
#include "FuzzInput.h"
#include "core/importing/TextSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    if (size < 1)
        return 0;
    TextLayout layout;
    layout.columns = 1 + data[0] % 8;
    if (data[0] & 0x80) {
        layout.split = TextLayout::Split::FixedWidths;
        for (int i = 0; i < layout.columns; ++i)
            layout.widths << 1 + (data[0] >> i) % 6;
    }
    fuzz::refusedOrRead([&] {
        TextSource text(fuzz::inputFile(data + 1, size - 1, "txt"), layout);
        fuzz::drain(text);
    });
    return 0;
}
