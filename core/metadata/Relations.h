#pragma once

#include "core/config/ConfigFile.h"
#include "core/metadata/Outcome.h"
#include "core/metadata/RelationLists.h"
#include "core/metadata/RelationSections.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class Database;

struct LinkFields {
    QString masterField;
    QString detailField;
    bool operator==(const LinkFields&) const = default;
};
struct CopiedField {
    QString detailField;
    QString masterField;
    bool operator==(const CopiedField&) const = default;
};
struct CitedField {
    QString subjectField;
    QString objectTable;
    bool operator==(const CitedField&) const = default;
};
// Citation and add/allay matches: the subject field takes the object field's value.
struct MatchedField {
    QString subjectField;
    QString objectField;
    bool operator==(const MatchedField&) const = default;
};
struct SummationPair {
    QString accumulatedField;
    QString totalField;
    bool operator==(const SummationPair&) const = default;
};
struct RelatedField {
    QString subjectField;
    QString objectTable;
    QString objectField;
    bool operator==(const RelatedField&) const = default;
};
struct KeyPair {
    QString subjectKey;
    QString objectKey;
    bool operator==(const KeyPair&) const = default;
};
struct QueryAssociation {
    QString queryTable;
    QString conditionField;
    bool operator==(const QueryAssociation&) const = default;
};

// The relation definitions of the data-folder configuration file: the commands of the
// definition dialogs (validated in their fixed order, first failure wins, nothing
// written on failure), the lines those dialogs list, and the readers the runtime uses.
// `system` is always the system chosen for the first (master, subject, total) table.
// A delete takes the line selected in its list; an empty line (nothing selected) does
// nothing.
class Relations {
public:
    explicit Relations(QString configPath);

    // --- master-detail ---
    // Keeps one link per detail: an existing link of the detail is removed first, so the
    // re-linked detail moves to the end of the order like a new one.
    Outcome addLink(const QString& system, const QString& master, const QString& detail,
                    const QString& masterField, const QString& detailField);
    Outcome deleteLink(const QString& system, const QString& master, const QString& detail,
                       const QString& selectedLine);
    Outcome addCopiedField(const QString& system, const QString& master, const QString& detail,
                           const QString& masterField, const QString& detailField);
    Outcome deleteCopiedField(const QString& system, const QString& master,
                              const QString& detail, const QString& selectedLine);
    // Moves the detail at `index` one place (step -1 up, +1 down); false when it cannot.
    bool moveDetail(const QString& system, const QString& master, int index, int step);

    QStringList linkListLines(const QString& system, const QString& master,
                              const QString& detail) const;
    QStringList copiedFieldLines(const QString& system, const QString& detail) const;
    QStringList detailOrderLines(const QString& system, const QString& master) const;

    QStringList detailTables(const QString& system, const QString& master) const;
    std::optional<LinkFields> linkFields(const QString& system, const QString& master,
                                         const QString& detail) const;
    QList<CopiedField> copiedFields(const QString& system, const QString& detail) const;

    // --- citation ---
    Outcome addCitation(const QString& system, const QString& subject, const QString& object,
                        const QString& subjectField);
    Outcome deleteCitation(const QString& system, const QString& subject, const QString& object,
                           const QString& selectedLine);
    Outcome addCitationMatch(const QString& system, const QString& subject,
                             const QString& object, const QString& subjectField,
                             const QString& objectField);
    Outcome deleteCitationMatch(const QString& system, const QString& subject,
                                const QString& object, const QString& selectedLine);

    QStringList citedFieldLines(const QString& system, const QString& subject,
                                const QString& object) const;
    QStringList citationMatchLines(const QString& system, const QString& subject,
                                   const QString& object) const;

    QList<CitedField> citedFields(const QString& system, const QString& subject) const;
    QList<MatchedField> citationMatches(const QString& system, const QString& subject,
                                        const QString& object) const;

    // --- summation ---
    Outcome addSummation(const QString& system, const QString& total, const QString& accumulated,
                         const QString& totalField, const QString& accumulatedField);
    // The selected line shows <total field>=<accumulated field>; the key is the latter.
    Outcome deleteSummation(const QString& system, const QString& total,
                            const QString& accumulated, const QString& selectedLine);

    QStringList summationLines(const QString& system, const QString& total,
                               const QString& accumulated) const;
    QList<SummationPair> summationPairs(const QString& system, const QString& total,
                                        const QString& accumulated) const;

    // --- add/allay ---
    // Writes the related field and the key pair of the object table.
    Outcome addRelatedField(AddAllayVariant v, const QString& system, const QString& subject,
                            const QString& object, const QString& subjectKey,
                            const QString& objectKey, const QString& subjectField,
                            const QString& objectField);
    // Removes the related field, and the key pair once no related field of the subject
    // names that object table any more.
    Outcome deleteRelatedField(AddAllayVariant v, const QString& system, const QString& subject,
                               const QString& object, const QString& selectedLine);
    Outcome addSameField(AddAllayVariant v, const QString& system, const QString& subject,
                         const QString& object, const QString& subjectField,
                         const QString& objectField);
    Outcome deleteSameField(AddAllayVariant v, const QString& system, const QString& subject,
                            const QString& object, const QString& selectedLine);

    QStringList relatedFieldLines(AddAllayVariant v, const QString& system,
                                  const QString& subject, const QString& object) const;
    QStringList sameFieldLines(AddAllayVariant v, const QString& system, const QString& subject,
                               const QString& object) const;

    QList<RelatedField> relatedFields(AddAllayVariant v, const QString& system,
                                      const QString& subject) const;
    std::optional<KeyPair> keyPair(AddAllayVariant v, const QString& system,
                                   const QString& subject, const QString& object) const;
    QList<MatchedField> sameFields(AddAllayVariant v, const QString& system,
                                   const QString& subject, const QString& object) const;

    // --- query association (no system part) ---
    Outcome addQueryAssociation(const QString& condition, const QString& query,
                                const QString& conditionField);
    Outcome deleteQueryAssociation(const QString& condition, const QString& selectedLine);

    QStringList queryAssociationLines(const QString& condition) const;
    QList<QueryAssociation> queryAssociations(const QString& condition) const;

    // The columns of a table a field choice offers, as the database reports them.
    static QStringList fieldChoices(Database& db, const QString& table, RelationFieldUse use);

private:
    ConfigFile file_;
};

} // namespace kesto
