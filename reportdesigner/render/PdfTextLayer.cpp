/*
 * Rewrites the destination code points in a PDF's CMap blocks so that a CJK radical code names its
 * ideograph instead. unifyBlocks finds each beginbfrange and beginbfchar block, and unifyBlock
 * splits it into lines and picks out which "<XXXX>" tokens are destinations. Each destination is
 * mapped by ideographOf and overwritten in place with four new hex digits. Nothing is inserted or
 * removed, so the same code works on a QByteArray, a raw buffer or a mapped file.
 */
#include "reportdesigner/render/PdfTextLayer.h"

#include <QByteArrayView>
#include <QChar>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace kesto::report {
namespace {

// CJK Radicals Supplement that CJK fonts draw with an ideograph's glyph, and that
// ideograph (these radicals have no decomposition to say so).
constexpr std::pair<char16_t, char16_t> SupplementRadicals[] = {
    {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E85, 0x4EBB}, {0x2E89, 0x5202}, {0x2E8B, 0x353E}, {0x2E8E, 0x5140},
    {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E95, 0x5F50},
    {0x2E96, 0x5FC4}, {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA8, 0x72AD},
    {0x2EAB, 0x7F52}, {0x2EAD, 0x793B}, {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52},
    {0x2EB3, 0x34C1}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC1, 0x864E},
    {0x2EC2, 0x8864}, {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0},
    {0x2EC9, 0x8D1D}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ED0, 0x9485},
    {0x2ED1, 0x9577}, {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED8, 0x9752},
    {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDF, 0x98E0},
    {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F},
    {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50},
    {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80},
    {0x2EF3, 0x9F9F},
};

char16_t ideographOf(char16_t code)
{
    // In the Kangxi radical block the Unicode decomposition gives the ideograph. A result that is
    // not a single character leaves the code unchanged.
    if (code >= 0x2F00 && code <= 0x2FD5) { // Kangxi radicals decompose to their ideograph
        const QString d = QChar(code).decomposition();
        return d.size() == 1 ? d.at(0).unicode() : code;
    }
    // lower_bound needs SupplementRadicals sorted ascending by its first member. Codes not in the
    // table, and every code outside both ranges, come back unchanged.
    const auto* end = std::end(SupplementRadicals);
    const auto* at = std::lower_bound(std::begin(SupplementRadicals), end, code,
                                      [](const auto& e, char16_t c) { return e.first < c; });
    return at != end && at->first == code ? at->second : code;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a byte that is not a hex digit, which makes code16At reject the whole token.
    return -1;
}

// A PDF in memory (or mapped from its file), changed in place.
struct Bytes {
    // Not owned: it points into the caller's buffer or file mapping, which must stay alive while
    // it is used.
    char* data;
    qsizetype size;
    QByteArrayView view() const { return QByteArrayView(data, size); }
};

// The code of a "<XXXX>" token at `at`, or -1.
int code16At(const Bytes& s, qsizetype at)
{
    // Only tokens with exactly four hex digits count. A longer token such as "<00410042>" fails
    // the '>' test at at + 5 and is left alone. "<00A1>" gives 10 * 16 + 1 = 161.
    if (at + 6 > s.size || s.data[at] != '<' || s.data[at + 5] != '>')
        return -1;
    int v = 0;
    for (int i = 1; i <= 4; ++i) {
        const int d = hexDigit(s.data[at + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

void writeCode16(Bytes& s, qsizetype at, char16_t code)
{
    // Overwrites the four digits at at + 1 to at + 4 with uppercase hex and keeps the brackets, so
    // the token keeps its length; 161 is written as "00A1".
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i)
        s.data[at + 1 + i] = digits[(code >> (12 - 4 * i)) & 0xF];
}

// In "<src> <dst>" lines and "<lo> <hi> <dst>" / "<lo> <hi> [<dst> ...]" lines only
// the destinations are names; the sources are glyph numbers and stay.
int unifyBlock(Bytes& s, qsizetype from, qsizetype to, bool ranges)
{
    int changed = 0;
    auto unify = [&](qsizetype at) {
        const int code = code16At(s, at);
        if (code < 0)
            return;
        const char16_t ideograph = ideographOf(char16_t(code));
        if (ideograph != code) {
            writeCode16(s, at, ideograph);
            ++changed;
        }
    };
    // A line ends at '\n' or at `to`, so a last line without a newline is still scanned.
    const QByteArrayView all = s.view();
    qsizetype line = from;
    while (line < to) {
        qsizetype end = all.indexOf('\n', line);
        if (end < 0 || end > to)
            end = to;
        QList<qsizetype> tokens;
        // Any '[' on the line marks the array form of bfrange, where every token from the third on
        // is the destination of one glyph.
        bool array = false;
        for (qsizetype i = line; i < end; ++i) {
            if (s.data[i] == '<')
                tokens.append(i);
            array = array || s.data[i] == '[';
        }
        // A bfchar line must have exactly two tokens, source then destination; lines with any
        // other count are skipped.
        if (!ranges && tokens.size() == 2) {
            unify(tokens[1]);
        } else if (ranges && tokens.size() >= 3) {
            // A single destination counts up over the range: only a one-glyph range is safe.
            if (array || code16At(s, tokens[0]) == code16At(s, tokens[1]))
                for (qsizetype i = 2; i < tokens.size(); ++i)
                    unify(tokens[i]);
        }
        line = end + 1;
    }
    return changed;
}

int unifyBlocks(Bytes& pdf, const QByteArrayView begin, const QByteArrayView end, bool ranges)
{
    int changed = 0;
    const QByteArrayView all = pdf.view();
    // Each begin marker is paired with the first end marker after it, and only the bytes between
    // them are scanned. The search then resumes after that end marker.
    for (qsizetype at = all.indexOf(begin); at >= 0; at = all.indexOf(begin, at + 1)) {
        const qsizetype stop = all.indexOf(end, at);
        // A begin marker with no end after it stops the scan; nothing past it is changed.
        if (stop < 0)
            break;
        changed += unifyBlock(pdf, at + begin.size(), stop, ranges);
        at = stop;
    }
    return changed;
}

} // namespace

int unifyRadicalNames(char* data, qsizetype size)
{
    Bytes pdf{data, size};
    // The range scan and the char scan look at different blocks, so their counts simply add.
    return unifyBlocks(pdf, "beginbfrange", "endbfrange", true) + unifyBlocks(pdf, "beginbfchar", "endbfchar", false);
}

int unifyRadicalNames(QByteArray& pdf)
{
    return unifyRadicalNames(pdf.data(), pdf.size());
}

int unifyRadicalNamesInFile(const QString& path)
{
    // Mapped, not read: a report of many thousand pages stays out of memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return -1;
    // An empty file returns 0 before any mapping is tried.
    if (file.size() == 0)
        return 0;
    // The file is open for reading and writing, so changes made through the mapping reach the
    // file; it is unmapped before returning.
    uchar* data = file.map(0, file.size());
    if (!data)
        return -1;
    const int changed = unifyRadicalNames(reinterpret_cast<char*>(data), file.size());
    file.unmap(data);
    return changed;
}

} // namespace kesto::report
