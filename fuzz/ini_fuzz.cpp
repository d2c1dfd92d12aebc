// INI texts (sys.ini and the templates): decoding, parsing, every lookup and a rewrite.
#include "FuzzInput.h"
#include "core/config/IniDocument.h"
#include "core/text/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        IniDocument ini = IniDocument::parse(decodeText(fuzz::bytes(data, size)).text);
        for (const QString& section : ini.sections())
            for (const IniEntry& e : ini.entries(section))
                ini.value(section, e.key);
        ini.setValue(QStringLiteral("Form"), QStringLiteral("Key"), QStringLiteral("值"));
        ini.toText();
    });
    return 0;
}
