// Form templates (.frm) of a custom screen, read and written back.
#include "FuzzInput.h"
#include "core/text/TextCodec.h"
#include "formdesigner/template/FormTemplateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        const QString text = decodeText(fuzz::bytes(data, size)).text;
        form::formTemplateText(form::parseFormTemplate(text, QStringLiteral("货物")));
    });
    return 0;
}
