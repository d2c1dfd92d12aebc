#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <cstddef>
#include <functional>
#include <vector>

namespace kesto {

// A small pull reader for the XML parts of a workbook, read from a stream piece by piece:
// start and end tags with their attributes, and character data, all as UTF-8 bytes with
// entities and character references decoded. It knows what spreadsheet programs write,
// not the whole of XML: names are compared without their prefix, a document type
// declaration is refused, comments and processing instructions are passed over, and the
// text must be UTF-8. Tags must pair up; a tag, comment or CDATA section that would span
// more than MaxTokenBytes of input is refused (character data is handed on in pieces, so
// its length is the caller's to cap). Every refusal goes to `fail`, which must throw.
class XmlScanner {
public:
    enum Token { StartElement, EndElement, Text, EndDocument };
    static constexpr qsizetype MaxTokenBytes = 16 << 20;
    static constexpr int MaxDepth = 256;
    static constexpr int MaxAttributes = 256;

    // `read` fills up to `max` bytes at `into` and returns how many, 0 at the end.
    // `name` names the part in messages.
    using Read = std::function<qsizetype(char* into, qsizetype max)>;
    using Fail = std::function<void(const QString& message)>;
    XmlScanner(const QString& name, Read read, Fail fail);

    Token next();
    // Of the element just started or ended, without its prefix.
    QByteArrayView name() const { return name_; }
    template <qsizetype N>
    bool nameIs(const char (&literal)[N]) const
    {
        return same(name_, literal);
    }
    // The value of the current start tag's attribute of this name (prefix left out),
    // decoded; empty when it has none. `found` tells the two apart.
    template <qsizetype N>
    QByteArrayView attribute(const char (&localName)[N], bool* found = nullptr) const
    {
        for (const Attribute& a : attributes_)
            if (same(a.name, localName)) {
                if (found)
                    *found = true;
                return a.value;
            }
        if (found)
            *found = false;
        return {};
    }
    // A piece of the current character data; one text may come in several pieces and a
    // character may be cut between two of them.
    QByteArrayView text() const { return text_; }
    // Everything the views above give stays valid until the next call of next().

    // Names are compared for every tag: inline, without a call to memcmp.
    template <qsizetype N>
    static bool same(QByteArrayView name, const char (&literal)[N])
    {
        if (name.size() != N - 1)
            return false;
        for (qsizetype i = 0; i < N - 1; ++i)
            if (name.data()[i] != literal[i])
                return false;
        return true;
    }

private:
    struct Attribute {
        QByteArrayView name, value;
    };
    bool fill(); // false at the end of the input
    bool scanText();
    bool scanMarkup(Token& token);
    bool scanStartTag();
    // Decodes [from, to) into `out`; stops early before an entity or a line end cut by the
    // end of the buffer unless `whole`. `attribute`: white space becomes spaces.
    const char* decode(const char* from, const char* to, QByteArray& out, bool whole, bool attribute);
    void checkDeclaration(QByteArrayView body);
    [[noreturn]] void refuse(const QString& message);
    // `what` went wrong at `where` in the buffer (by default where reading stands).
    [[noreturn]] void error(const QString& what, const char* where = nullptr);

    QString partName_;
    Read read_;
    Fail fail_;
    QByteArray buffer_;
    qsizetype begin_ = 0, end_ = 0; // unread input in buffer_
    qint64 discarded_ = 0;          // input before buffer_
    bool atEnd_ = false;
    bool headRead_ = false;
    bool started_ = false;          // the first element was seen
    bool closeNext_ = false;        // an empty element's end comes next
    std::vector<char> open_;        // names of the open elements one after the other,
                                    // each ending where openEnds_ says
    QVarLengthArray<qsizetype, 16> openEnds_;
    QByteArrayView name_, text_;
    std::vector<Attribute> attributes_;
    std::vector<QByteArray> decoded_; // attribute values that needed decoding
    QByteArray scratch_;              // text that needed decoding
};

} // namespace kesto
