// Saving and opening a report template of many elements: the writer is one pass over
// the model, the reader one parse with every section found by name. The baseline is
// the bare work any writer must do: building the same text and encoding it.

#include "core/text/TextCodec.h"
#include "reportdesigner/template/TemplateFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kesto::report;

namespace {

ReportTemplate manyElements(int count)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");
    t.addDetailTable();
    const int bands[] = {1, 2, 3, 4, 5, 6, 41};
    for (int i = 0; i < count; ++i) {
        const auto kind = ElementKind(1 + i % ElementKindCount);
        ReportElement e;
        e.kind = kind;
        e.name = kindStem(kind) + QString::number(i + 1);
        e.bandId = bands[i % 7];
        e.text = e.name;
        t.elements.append(e);
    }
    return t;
}

// Baseline: the same number of lines joined and encoded, with no model behind them.
void BM_BareTextAndEncode(benchmark::State& state)
{
    const QString text = templateText(manyElements(int(state.range(0))));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (auto _ : state) {
        QString out;
        for (const QString& l : lines)
            out += l + QStringLiteral("\r\n");
        benchmark::DoNotOptimize(kesto::toGb18030(out));
    }
}
BENCHMARK(BM_BareTextAndEncode)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_WriteTemplateFile(benchmark::State& state)
{
    const ReportTemplate t = manyElements(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.prn");
    for (auto _ : state)
        writeTemplateFile(t, path);
}
BENCHMARK(BM_WriteTemplateFile)->Arg(250)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadTemplateFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.prn");
    writeTemplateFile(manyElements(int(state.range(0))), path);
    for (auto _ : state)
        benchmark::DoNotOptimize(readTemplateFile(path, ReadPurpose::Design));
}
BENCHMARK(BM_ReadTemplateFile)->Arg(250)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
