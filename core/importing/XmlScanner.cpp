/*
 * Runs a pull scanner over a sliding buffer. fill() moves the unread bytes to the front and reads
 * more through read_. next() skips a byte order mark, gives the pending end of an empty element,
 * then passes each stretch of input to scanText or scanMarkup. Both return false when a token is
 * cut by the buffer's end, after fill() has fetched more, so next() loops and scans again from the
 * same begin_. Open element names are copied into open_, with their ends in openEnds_, which both
 * matches end tags and keeps name_ valid when the buffer moves. Every error goes through refuse().
 */
#include "core/importing/XmlScanner.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace kesto {
namespace {

// The least fill() asks read_ for (64 KiB); it asks for more when a cut token already holds more
// than that.
constexpr qsizetype ChunkBytes = 1 << 16;
constexpr qsizetype MaxEntityBytes = 12; // "&#x10FFFF;" and a little room

bool isSpace(char c)
{
    // The first test rejects most bytes with a single comparison before the four exact ones.
    return uchar(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

// The characters that end a name in a tag: white space, "/", ">", "<" and "=".
constexpr std::array<bool, 256> NameEnds = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\n', '\r', '/', '>', '<', '='})
        ends[uchar(c)] = true;
    return ends;
}();

// The characters of an attribute value that are decoded or refused.
constexpr std::array<bool, 256> ValueSpecial = [] {
    std::array<bool, 256> special{};
    // Tab and line ends are listed because decode() turns them into spaces in attribute values;
    // '<' is listed so scanStartTag can refuse it.
    for (const char c : {'&', '<', '\t', '\n', '\r'})
        special[uchar(c)] = true;
    return special;
}();

// From `p` to the end of the name there (at most `end`); `local` after its last ":", where
// the name without its prefix starts.
const char* scanName(const char* p, const char* end, const char*& local)
{
    // With no ':' in the name, local stays at its start; for "x:sheet" it ends up at "sheet".
    local = p;
    for (; p < end && !NameEnds[uchar(*p)]; ++p)
        if (*p == ':')
            local = p + 1;
    return p;
}

QByteArrayView localName(QByteArrayView qualified)
{
    // Searches from the back so the last ':' counts, as in scanName.
    for (qsizetype i = qualified.size() - 1; i >= 0; --i)
        if (qualified.data()[i] == ':')
            return qualified.sliced(i + 1);
    return qualified;
}

bool equal(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.data()[i] != b.data()[i])
            return false;
    return true;
}

const char* find(const char* from, const char* to, char c)
{
    // Null when `c` is not in [from, to).
    return static_cast<const char*>(std::memchr(from, c, size_t(to - from)));
}

// Null when `what` does not lie wholly within [from, to).
const char* find(const char* from, const char* to, QByteArrayView what)
{
    const QByteArrayView in(from, to - from);
    const qsizetype at = in.indexOf(what);
    return at < 0 ? nullptr : from + at;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    // Encodes one code point as 1 to 4 bytes; entity() never gives more than 0x10FFFF or a
    // surrogate. For example, 0xE9 becomes 0xC3 0xA9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character an entity or character reference ("amp", "#38", "#x26") stands for;
// 0 when it is none of them.
char32_t entity(QByteArrayView body)
{
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "amp")
        return '&';
    if (body == "quot")
        return '"';
    if (body == "apos")
        return '\'';
    // Other than the five named entities, only character references starting with '#' are known; a
    // name such as "nbsp" gives 0, which decode() refuses.
    if (body.size() < 2 || body.front() != '#')
        return 0;
    // Only a lower-case 'x' marks hex, so "#X26" takes the decimal path and gives 0 at 'X'.
    const bool hex = body.at(1) == 'x';
    const QByteArrayView digits = body.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return 0;
    char32_t c = 0;
    for (const char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        if (v < 0)
            return 0;
        c = c * (hex ? 16 : 10) + char32_t(v);
        // Checked after each digit, so c cannot overflow however many digits come: "#x110000"
        // stops as soon as it passes 0x10FFFF. A reference to 0 also gives 0 and is refused.
        if (c > 0x10FFFF)
            return 0;
    }
    // A surrogate code point cannot be encoded by itself, so it counts as no character.
    return (c >= 0xD800 && c <= 0xDFFF) ? 0 : c;
}

} // namespace

XmlScanner::XmlScanner(const QString& name, Read read, Fail fail)
    : partName_(name), read_(std::move(read)), fail_(std::move(fail))
{
}

// Every refusal ends here; fail_ reports the message by throwing, so no scan step runs on past an
// error.
void XmlScanner::refuse(const QString& message)
{
    fail_(message);
    std::abort(); // fail_ throws
}

void XmlScanner::error(const QString& what, const char* where)
{
    // The offset in the whole part, counting bytes already dropped from the buffer, shown from 1:
    // index 9 after 65536 discarded bytes is reported as byte 65546.
    const qsizetype at = where ? where - buffer_.constData() : begin_;
    refuse(QStringLiteral("%1的第%2字节：%3").arg(partName_).arg(discarded_ + at + 1).arg(what));
}

bool XmlScanner::fill()
{
    if (atEnd_)
        return false;
    const qsizetype pending = end_ - begin_;
    // pending is what a cut token kept from the last pass; once it has outgrown the cap, the token
    // is refused before more is read.
    if (pending > MaxTokenBytes)
        refuse(QStringLiteral("%1中有超过%2 MB的标记或文字").arg(partName_).arg(MaxTokenBytes >> 20));
    // Moves the unread tail to the front; views handed out earlier now point at other bytes, so
    // they hold only until the next call.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.constData() + begin_, size_t(pending));
        discarded_ += begin_;
        begin_ = 0;
        end_ = pending;
    }
    // A token cut by the end of the buffer is read again from its start: the buffer at
    // least doubles each time, so a long one costs its length a few times over, no more;
    // never past one byte over the cap, which the next call refuses.
    const qsizetype want = std::min(std::max(ChunkBytes, pending), MaxTokenBytes + 1 - pending);
    // The buffer only grows and keeps its size between calls.
    if (buffer_.size() < end_ + want)
        buffer_.resize(end_ + want);
    const qsizetype got = read_(buffer_.data() + end_, want);
    // A count of zero or less ends the input for good: atEnd_ makes later calls return false
    // without reading.
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

XmlScanner::Token XmlScanner::next()
{
    // Cleared so that any token other than Text gives an empty text().
    text_ = {};
    if (!headRead_) { // a byte order mark
        headRead_ = true;
        // Reads until three bytes are at hand or the input ends, so even a short part is checked.
        while (end_ < 3 && fill()) {
        }
        const QByteArrayView head(buffer_.constData(), end_);
        // A UTF-8 byte order mark is skipped; a UTF-16 one is refused, because every later step
        // reads the bytes as UTF-8.
        if (head.startsWith("\xEF\xBB\xBF"))
            begin_ = 3;
        else if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE"))
            refuse(QStringLiteral("%1不是UTF-8编码的").arg(partName_));
    }
    // A self-closing tag gave StartElement last time; its EndElement is given now without reading
    // input, so starts and ends always pair up for the caller.
    if (closeNext_) {
        closeNext_ = false;
        openEnds_.removeLast(); // name_ still points at its bytes

        return EndElement; // name_ still names it
    }
    while (true) {
        if (begin_ == end_ && !fill()) {
            // At the end of the input the part is complete only if an element was seen and all are
            // closed; an empty part or an unclosed element is refused.
            if (!openEnds_.isEmpty() || !started_)
                refuse(QStringLiteral("%1不完整").arg(partName_));
            return EndDocument;
        }
        if (buffer_.at(begin_) != '<') {
            // scanText returns false for text outside any element and when it needed more input;
            // either way the loop scans again.
            if (scanText())
                return Text;
            continue;
        }
        Token token;
        // scanMarkup returns false for markup it passes over (declarations, comments) and for cut
        // tags after fetching more.
        if (scanMarkup(token))
            return token;
    }
}

bool XmlScanner::scanText()
{
    const char* from = buffer_.constData() + begin_;
    const char* end = buffer_.constData() + end_;
    // One pass to the next tag that notes the first character needing decoding; most
    // texts of a sheet are a few digits.
    const char* special = nullptr;
    const char* stop = from;
    // Stops at '<' or at the end of the buffer, so one call may give only part of a text.
    while (stop < end && *stop != '<') {
        if (!special && (*stop == '&' || *stop == '\r'))
            special = stop;
        ++stop;
    }
    // The text is whole when a tag follows or the input has ended; otherwise decode() may stop
    // before a cut entity or line end.
    const bool whole = stop < end || atEnd_;
    const char* used = stop;
    if (!special) {
        // The usual case: a view into the buffer, with no copy.
        text_ = QByteArrayView(from, stop - from);
    } else {
        scratch_.resize(0);
        scratch_.append(from, special - from);
        used = decode(special, stop, scratch_, whole, false);
        text_ = scratch_;
    }
    // Only what was used is consumed; a cut entity stays in the buffer for the next pass.
    begin_ += used - from;
    if (used == from) { // only a cut entity or line end: more input first (at the end,
        fill();         // the next pass reads it whole)
        return false;
    }
    // Text outside the elements (white space between the declaration and the root) is
    // not the caller's.
    return !openEnds_.isEmpty();
}

const char* XmlScanner::decode(const char* from, const char* to, QByteArray& out, bool whole, bool attribute)
{
    const char* p = from;
    while (p < to) {
        const char c = *p;
        if (c == '&') {
            // The ';' is looked for only within MaxEntityBytes, so a longer reference such as
            // "&#x0000000041;" finds none and is refused.
            const char* semicolon = find(p, std::min(to, p + MaxEntityBytes), ';');
            if (!semicolon) {
                // With no ';' in reach and fewer than MaxEntityBytes before a cut, the entity may
                // go on in the next read, so decoding stops here.
                if (!whole && to - p < MaxEntityBytes)
                    return p;
                error(QStringLiteral("“&”后不是实体"), p);
            }
            const char32_t v = entity(QByteArrayView(p + 1, semicolon - p - 1));
            if (v == 0)
                error(QStringLiteral("不认识的实体%1").arg(QString::fromUtf8(p, semicolon - p + 1)), p);
            appendUtf8(out, v);
            p = semicolon + 1;
        } else if (c == '\r') {
            // A line ends in "\n" whatever wrote it.
            if (p + 1 == to && !whole)
                return p;
            // In an attribute a line end becomes a space; "\r\n" counts as one, and a '\r' at a
            // cut waits for the next read to see whether '\n' follows.
            out += attribute ? ' ' : '\n';
            p += (p + 1 < to && p[1] == '\n') ? 2 : 1;
        } else if (attribute && (c == '\n' || c == '\t')) {
            // In attribute values, tab and newline become spaces as well.
            out += ' ';
            ++p;
        } else {
            // Copies a run of plain bytes in one append rather than byte by byte.
            const char* run = p + 1;
            while (run < to && *run != '&' && *run != '\r' && !(attribute && (*run == '\n' || *run == '\t')))
                ++run;
            out.append(p, run - p);
            p = run;
        }
    }
    return p;
}

bool XmlScanner::scanMarkup(Token& token)
{
    const char* from = buffer_.constData() + begin_;
    const char* end = buffer_.constData() + end_;
    // Fetches more input and reports no token; at the end of the input a cut tag is an error.
    const auto needMore = [&] {
        if (!fill())
            error(QStringLiteral("标记不完整"));
        return false;
    };
    // Two bytes are needed to tell an end tag, declaration or comment from a start tag.
    if (end - from < 2)
        return needMore();
    if (from[1] == '/') {
        const char* gt = from + 2;
        while (gt < end && *gt != '>')
            ++gt;
        if (gt == end)
            return needMore();
        QByteArrayView qualified(from + 2, gt - from - 2);
        while (!qualified.isEmpty() && isSpace(qualified.back()))
            qualified.chop(1);
        // The innermost open name starts where the one before it ends, or at 0.
        const qsizetype start = openEnds_.size() > 1 ? openEnds_.at(openEnds_.size() - 2) : 0;
        // End tags are matched on the full name with its prefix, byte for byte, so "</a:b>" does
        // not close "<b>".
        if (openEnds_.isEmpty() || !equal(QByteArrayView(open_.data() + start, openEnds_.back() - start), qualified))
            error(QStringLiteral("结束标记%1不配对").arg(QString::fromUtf8(qualified)));
        // Unlike a start tag's name, this view points into the buffer; fill() can move the buffer
        // only on a later call.
        name_ = localName(qualified);
        openEnds_.removeLast();
        begin_ = gt + 1 - buffer_.constData();
        token = EndElement;
        return true;
    }
    if (from[1] == '?') {
        const char* close = find(from + 2, end, QByteArrayView("?>"));
        if (!close)
            return needMore();
        // Only a declaration at the very start of the part, after at most a byte order mark, is
        // checked for its encoding; other processing instructions are passed over.
        if (!started_ && discarded_ + begin_ <= 3)
            checkDeclaration(QByteArrayView(from + 2, close - from - 2));
        begin_ = close + 2 - buffer_.constData();
        return false;
    }
    if (from[1] == '!') {
        const QByteArrayView rest(from, end - from);
        // A buffer that ends inside "<![CDATA[" may still turn into one, so more is read before
        // deciding.
        if (rest.size() < 9 && QByteArrayView("<![CDATA[").startsWith(rest.first(std::min<qsizetype>(rest.size(), 9))))
            return needMore();
        if (rest.startsWith("<![CDATA[")) {
            const char* close = find(from + 9, end, QByteArrayView("]]>"));
            if (!close)
                return needMore();
            // CDATA content is handed on as it stands, with no decoding; like other text, it is
            // dropped outside elements.
            text_ = QByteArrayView(from + 9, close - from - 9);
            begin_ = close + 3 - buffer_.constData();
            token = Text;
            return !openEnds_.isEmpty();
        }
        // Fewer than four bytes cannot yet show whether "<!--" begins.
        if (rest.size() < 4)
            return needMore();
        if (rest.startsWith("<!--")) {
            const char* close = find(from + 4, end, QByteArrayView("-->"));
            if (!close)
                return needMore();
            begin_ = close + 3 - buffer_.constData();
            return false;
        }
        // Anything else after "<!", such as a DOCTYPE, is refused, so declared entities never
        // arise.
        error(QStringLiteral("有文档类型声明或不认识的标记，不能读取"));
    }
    // scanStartTag returns false when the tag runs past the buffer; after fill() the tag is
    // scanned again from its start.
    if (!scanStartTag())
        return needMore();
    token = StartElement;
    return true;
}

bool XmlScanner::scanStartTag()
{
    const char* const from = buffer_.constData() + begin_;
    const char* const end = buffer_.constData() + end_;
    const char* local = nullptr;
    const char* p = scanName(from + 1, end, local);
    // The name reached the buffer's end, so the tag is cut.
    if (p == end)
        return false;
    const QByteArrayView qualified(from + 1, p - from - 1);
    const qsizetype prefix = local - (from + 1);
    // An empty name ("<>" or "< a>") or a name ended by '<' or '=' makes no tag.
    if (qualified.isEmpty() || *p == '<' || *p == '=')
        error(QStringLiteral("标记没有名字"));
    // The previous tag's attributes are dropped; their values may point into the buffer or into
    // decoded_.
    attributes_.clear();
    // decoded_ keeps its arrays between tags and is reused from the front, so it grows only to the
    // largest number of decoded values any one tag has.
    size_t decodedUsed = 0;
    while (true) {
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return false;
        if (*p == '>' || *p == '/')
            break;
        const char* nameFrom = p;
        const char* attributeLocal = nullptr;
        p = scanName(p, end, attributeLocal);
        const QByteArrayView attributeName(nameFrom, p - nameFrom);
        if (attributeName.isEmpty())
            error(QStringLiteral("属性没有名字"), nameFrom);
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return false;
        if (*p != '=')
            error(QStringLiteral("属性%1没有值").arg(QString::fromUtf8(attributeName)), nameFrom);
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return false;
        if (*p != '"' && *p != '\'')
            error(QStringLiteral("属性%1的值没有引号").arg(QString::fromUtf8(attributeName)), nameFrom);
        bool plain = true; // nothing to decode
        const char* close = p + 1;
        // The value ends at the same kind of quote it opened with; plain records whether any byte
        // needs decode().
        for (; close < end && *close != *p; ++close)
            plain = plain && !ValueSpecial[uchar(*close)];
        if (close == end)
            return false;
        QByteArrayView value(p + 1, close - p - 1);
        if (!plain) {
            // A '<' inside an attribute value is refused.
            if (find(value.data(), close, '<'))
                error(QStringLiteral("属性%1的值中有“<”").arg(QString::fromUtf8(attributeName)), nameFrom);
            if (decodedUsed == decoded_.size())
                decoded_.emplace_back();
            QByteArray& out = decoded_[decodedUsed++];
            out.resize(0);
            decode(value.data(), close, out, true, true);
            // The decoded value lives in decoded_ until the next start tag.
            value = out;
        }
        if (attributes_.size() >= size_t(MaxAttributes))
            error(QStringLiteral("标记的属性太多"));
        // The attribute is stored under its name without the prefix, so "r:id" becomes "id".
        attributes_.push_back({QByteArrayView(attributeLocal, attributeName.end() - attributeLocal), value});
        p = close + 1;
        // White space must separate attributes: a="1"b="2" is refused.
        if (p < end && !isSpace(*p) && *p != '>' && *p != '/')
            error(QStringLiteral("属性之间没有空白"), p);
    }
    const bool empty = *p == '/';
    if (empty) {
        if (p + 1 == end)
            return false;
        if (p[1] != '>')
            error(QStringLiteral("标记不对"), p);
        ++p;
    }
    // The depth cap also bounds the size of open_ and openEnds_.
    if (openEnds_.size() >= MaxDepth)
        error(QStringLiteral("元素嵌套太深"));
    // Copied byte by byte: names are short, a call to memcpy costs more.
    const qsizetype at = openEnds_.isEmpty() ? 0 : openEnds_.back();
    // Grows open_ to twice what it needs, so deeper nesting does not resize it on every tag.
    if (at + qualified.size() > qsizetype(open_.size()))
        open_.resize(size_t(2 * (at + qualified.size())));
    for (qsizetype i = 0; i < qualified.size(); ++i)
        open_[size_t(at + i)] = qualified.data()[i];
    openEnds_.append(at + qualified.size());
    started_ = true;
    closeNext_ = empty;
    // The name is kept with the open elements: the buffer may move before the end tag.
    name_ = QByteArrayView(open_.data() + at + prefix, qualified.size() - prefix);
    begin_ = p + 1 - buffer_.constData();
    return true;
}

void XmlScanner::checkDeclaration(QByteArrayView body)
{
    // Only an "xml" target followed by white space is the declaration; anything else is left
    // alone.
    if (!body.startsWith("xml") || body.size() < 4 || !isSpace(body.at(3)))
        return;
    // Without an encoding pseudo-attribute nothing is refused, and the part is read as UTF-8.
    const qsizetype at = body.indexOf("encoding");
    if (at < 0)
        return;
    qsizetype p = at + 8;
    while (p < body.size() && (isSpace(body.at(p)) || body.at(p) == '='))
        ++p;
    if (p >= body.size() || (body.at(p) != '"' && body.at(p) != '\''))
        return;
    const qsizetype close = body.indexOf(body.at(p), p + 1);
    if (close < 0)
        return;
    // Compared without regard to case, so "UTF-8" passes; ASCII passes too, as it is a subset of
    // UTF-8.
    const QByteArray encoding = body.sliced(p + 1, close - p - 1).toByteArray().toLower();
    if (encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii" && encoding != "ascii")
        error(QStringLiteral("编码%1不是UTF-8").arg(QString::fromLatin1(encoding)));
}

} // namespace kesto
