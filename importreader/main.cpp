// kesto-import-reader: reads one outside file with a third-party parser and streams its
// rows to the program that started it (IsolatedSource), so that a parser that crashes or
// runs away on a damaged file takes only this process down.
#include "core/importing/IsolatedSource.h"

#include <QStringList>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return kesto::IsolatedSource::serve(args);
}
