// sys.ini and the templates of the designers are INI files of thousands of keys. Each
// access reads the whole file, so parsing, listing a section, rewriting a section and
// writing one key must all grow linearly with the file: compare the 2,000 and the
// 20,000 key figures.

#include "core/config/ConfigFile.h"
#include "core/config/IniDocument.h"
#include "core/config/TemplateIni.h"
#include "core/text/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kesto;

namespace {

const QString Section = QStringLiteral("商品AssoTable");

QString sampleText(int keys)
{
    QString text = QStringLiteral("[Form]\r\nSysName=星岚\r\n\r\n[") + Section + QStringLiteral("]\r\n");
    for (int i = 0; i < keys; ++i)
        text += QStringLiteral("字段%1=商品.编号%1\r\n").arg(i);
    text += QStringLiteral("\r\n[SysName]\r\n进销存=商品\r\n");
    return text;
}

IniEntries sampleEntries(int keys)
{
    IniEntries out;
    out.reserve(keys);
    for (int i = keys - 1; i >= 0; --i)
        out.append({QStringLiteral("字段%1").arg(i), QStringLiteral("商品.编号%1").arg(i)});
    return out;
}

// The sample as a GB18030 sys.ini in the folder.
ConfigFile sampleFile(const QTemporaryDir& dir, int keys)
{
    const QString path = dir.filePath(QStringLiteral("sys.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(toGb18030(sampleText(keys)));
    return ConfigFile(path);
}

void BM_Parse(benchmark::State& state)
{
    const QString text = sampleText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(IniDocument::parse(text));
}

void BM_Entries(benchmark::State& state)
{
    const IniDocument doc = IniDocument::parse(sampleText(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.entries(Section));
}

void BM_RewriteSection(benchmark::State& state)
{
    const IniDocument doc = IniDocument::parse(sampleText(int(state.range(0))));
    const IniEntries reordered = sampleEntries(int(state.range(0)));
    for (auto _ : state) {
        IniDocument d = doc;
        d.rewriteSection(Section, reordered);
        benchmark::DoNotOptimize(d);
    }
}

// From the GB18030 file on disk, as every catalogue list is read.
void BM_FileReadSection(benchmark::State& state)
{
    QTemporaryDir dir;
    const ConfigFile file = sampleFile(dir, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(file.readSectionValues(Section));
}

// One key written: read, change, encode and replace the whole file.
void BM_FileWriteKey(benchmark::State& state)
{
    QTemporaryDir dir;
    ConfigFile file = sampleFile(dir, int(state.range(0)));
    int n = 0;
    for (auto _ : state)
        file.writeString(QStringLiteral("Form"), QStringLiteral("Star"), QString::number(n++ % 3));
}

// A template whose one list section holds every line: parsing and reading each key back
// must stay linear (compare 10,000 and 100,000).
void BM_TemplateOneLongSection(benchmark::State& state)
{
    const int keys = int(state.range(0));
    const QString text = sampleText(keys);
    for (auto _ : state) {
        const TemplateSections t = TemplateSections::parse(text);
        for (int i = 0; i < keys; i += 97)
            benchmark::DoNotOptimize(t.string(Section, QStringLiteral("字段%1").arg(i)));
    }
}

} // namespace

BENCHMARK(BM_TemplateOneLongSection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entries)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteSection)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadSection)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileWriteKey)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
