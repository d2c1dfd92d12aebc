// Only in the libFuzzer build (scripts/fuzz.sh): the application object the readers'
// Qt calls may want, made once before the first input.
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
