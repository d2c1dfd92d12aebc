// Report templates (.prn) read for design and for print, and written back.
#include "FuzzInput.h"
#include "core/text/TextCodec.h"
#include "reportdesigner/template/TemplateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        const QString text = decodeText(fuzz::bytes(data, size)).text;
        report::templateText(report::parseTemplate(text, report::ReadPurpose::Design));
        report::parseTemplate(text, report::ReadPurpose::Print);
    });
    return 0;
}
