/*
 * Stores and reads the relation definitions between tables as entries of the configuration file
 * reached through file_. These cover master-detail links and copied fields, citations and their
 * matches, summations, add/allay related and same fields, and query associations. Each add command
 * checks in order that the tables are chosen, that the fields are chosen, and that every stored
 * name is storable; the first failure is returned and nothing is written. Each delete takes its
 * key from the line selected in a dialog. The list methods build those dialog lines, and the other
 * getters return the same entries as records.
 */
#include "core/metadata/Relations.h"

#include "core/db/Database.h"
#include "core/metadata/NameRules.h"

#include <initializer_list>
#include <utility>

namespace kesto {
namespace {

using namespace RelationLists;

// Caption of this class's own refusals; failures from checkStorableName keep their warning
// caption.
const QString kCaption = QStringLiteral("注意  ");

Outcome refuse(const char16_t* message)
{
    return Outcome::failure(QString::fromUtf16(message), kCaption);
}

enum class NameKind { System, Table, Field };

// Checks the names in the given order and returns the first failure, labelled as a system, table
// or field name. The pointed-to strings live for the whole call, because the list is built in the
// caller's own expression.
Outcome checkNames(std::initializer_list<std::pair<NameKind, const QString*>> names)
{
    for (const auto& [kind, name] : names) {
        const QString what = kind == NameKind::System ? QStringLiteral("信息系统名")
                           : kind == NameKind::Table  ? QStringLiteral("表名")
                                                      : QStringLiteral("字段名");
        if (Outcome o = checkStorableName(*name, what); !o)
            return o;
    }
    return Outcome::success();
}

// Two tables of a relation: both chosen, and not the same one.
Outcome checkTablePair(const QString& a, const QString& b, const char16_t* missing, const char16_t* same)
{
    // Emptiness is checked first, so two unchosen tables report the missing message rather than
    // the same-table one.
    if (a.isEmpty() || b.isEmpty())
        return refuse(missing);
    if (a == b)
        return refuse(same);
    return Outcome::success();
}

Outcome checkMasterDetail(const QString& master, const QString& detail)
{
    return checkTablePair(master, detail, u"主表或从表不能为空！  ", u"主表与从表不能是同一数据库表！  ");
}

Outcome checkSubjectObject(const QString& subject, const QString& object)
{
    return checkTablePair(subject, object, u"主体表或客体表不能为空！  ", u"主体表或客体表不能是同一数据库表！  ");
}

Outcome checkSummationTables(const QString& total, const QString& accumulated)
{
    return checkTablePair(total, accumulated, u"总和数据库表或累加数据库表不能为空！  ",
                          u"总和数据库表或累加数据库表不能是同一数据库表！  ");
}

// Unlike the other pairs, each missing table has its own message, and subject and object are not
// compared here.
Outcome checkAddAllayTables(const QString& subject, const QString& object)
{
    if (subject.isEmpty())
        return refuse(u"没有选择主体数据库表！  ");
    if (object.isEmpty())
        return refuse(u"没有选择客体数据库表！  ");
    return Outcome::success();
}

bool anyEmpty(std::initializer_list<const QString*> values)
{
    for (const QString* v : values) {
        if (v->isEmpty())
            return true;
    }
    return false;
}

} // namespace

// The class keeps no state besides file_.
Relations::Relations(QString configPath) : file_(std::move(configPath)) {}

// --- master-detail -------------------------------------------------------------------

Outcome Relations::addLink(const QString& system, const QString& master, const QString& detail,
                           const QString& masterField, const QString& detailField)
{
    // Checks run as tables, then fields, then storable names; the first failing check is reported
    // and nothing is written.
    if (Outcome o = checkMasterDetail(master, detail); !o)
        return o;
    if (anyEmpty({&masterField, &detailField}))
        return refuse(u"没有选择关联字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &master},
                                {NameKind::Table, &detail}, {NameKind::Field, &masterField},
                                {NameKind::Field, &detailField}});
        !o)
        return o;
    // The master's section holds one key per detail table, valued <master field>><detail field>.
    // The old key is removed and the new value set inside one update call.
    const QString section = RelationSections::assoTable(system, master);
    file_.update([&](IniDocument& doc) {
        doc.removeKey(section, detail);
        doc.setValue(section, detail, joinNames(masterField, detailField, linkSeparator));
    });
    return Outcome::success();
}

Outcome Relations::deleteLink(const QString& system, const QString& master, const QString& detail,
                              const QString& selectedLine)
{
    if (Outcome o = checkMasterDetail(master, detail); !o)
        return o;
    // The key removed is the detail table, not the selected line, which only shows whether a link
    // was selected. With no selection, once the tables pass, nothing changes and success is
    // returned.
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::assoTable(system, master), detail);
    return Outcome::success();
}

Outcome Relations::addCopiedField(const QString& system, const QString& master,
                                  const QString& detail, const QString& masterField,
                                  const QString& detailField)
{
    if (Outcome o = checkMasterDetail(master, detail); !o)
        return o;
    if (anyEmpty({&masterField, &detailField}))
        return refuse(u"没有选择关联字段！  ");
    // The master table is not part of this section, so its name is only required to be chosen and
    // distinct, not checked for storability.
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &detail},
                                {NameKind::Field, &masterField}, {NameKind::Field, &detailField}});
        !o)
        return o;
    // Keyed by the detail field, valued by the master field it copies, in the detail table's
    // section.
    file_.writeString(RelationSections::homologyField(system, detail), detailField, masterField);
    return Outcome::success();
}

Outcome Relations::deleteCopiedField(const QString& system, const QString& master,
                                     const QString& detail, const QString& selectedLine)
{
    if (Outcome o = checkMasterDetail(master, detail); !o)
        return o;
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::homologyField(system, detail), keyOfLine(selectedLine));
    return Outcome::success();
}

bool Relations::moveDetail(const QString& system, const QString& master, int index, int step)
{
    const QString section = RelationSections::assoTable(system, master);
    // The entries of the master's section are its detail tables in stored order, the same order
    // detailOrderLines lists.
    IniEntries entries = file_.readSectionValues(section);
    const int target = index + step;
    // A zero step and any index or target outside the list are refused. With three details, index
    // 2 and step 1 give target 3 and return false; index 1 and step -1 move the second detail to
    // the front.
    if (step == 0 || index < 0 || index >= entries.size() || target < 0 || target >= entries.size())
        return false;
    entries.move(index, target);
    // The whole section is written back, so later reads see the new order.
    file_.rewriteSection(section, entries);
    return true;
}

QStringList Relations::linkListLines(const QString& system, const QString& master,
                                     const QString& detail) const
{
    // Empty until both tables are chosen; otherwise the one stored link line, or nothing when the
    // detail is not linked.
    if (master.isEmpty() || detail.isEmpty())
        return {};
    return linkLines(file_.document().value(RelationSections::assoTable(system, master), detail));
}

QStringList Relations::copiedFieldLines(const QString& system, const QString& detail) const
{
    // Shown as stored: <detail field>=<master field>.
    return entryLines(file_.readSectionValues(RelationSections::homologyField(system, detail)));
}

QStringList Relations::detailOrderLines(const QString& system, const QString& master) const
{
    return keyLines(file_.readSectionValues(RelationSections::assoTable(system, master)));
}

QStringList Relations::detailTables(const QString& system, const QString& master) const
{
    return file_.readSection(RelationSections::assoTable(system, master));
}

std::optional<LinkFields> Relations::linkFields(const QString& system, const QString& master,
                                                const QString& detail) const
{
    const auto value = file_.document().value(RelationSections::assoTable(system, master), detail);
    if (!value)
        return std::nullopt;
    // Field names cannot contain ">", so the first ">" splits exactly; a value without one gives
    // an empty detail field.
    const NamePair p = splitNames(*value, linkSeparator);
    return LinkFields{p.first, p.second};
}

QList<CopiedField> Relations::copiedFields(const QString& system, const QString& detail) const
{
    QList<CopiedField> fields;
    // Each record is a detail field with the master field it copies.
    for (const IniEntry& e : file_.readSectionValues(RelationSections::homologyField(system, detail)))
        fields.append({e.key, e.value});
    return fields;
}

// --- citation ------------------------------------------------------------------------

Outcome Relations::addCitation(const QString& system, const QString& subject,
                               const QString& object, const QString& subjectField)
{
    // Only requires both tables to be chosen; unlike deleteCitation, a subject equal to the object
    // is not refused here.
    if (subject.isEmpty() || object.isEmpty())
        return refuse(u"没有选择数据库表！  ");
    if (subjectField.isEmpty())
        return refuse(u"没有选择引用字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &subject},
                                {NameKind::Table, &object}, {NameKind::Field, &subjectField}});
        !o)
        return o;
    // One entry per citing subject field, valued by the object table it cites. All objects share
    // the subject's section, which is why the list methods filter by object.
    file_.writeString(RelationSections::orientationField(system, subject), subjectField, object);
    return Outcome::success();
}

Outcome Relations::deleteCitation(const QString& system, const QString& subject,
                                  const QString& object, const QString& selectedLine)
{
    if (Outcome o = checkSubjectObject(subject, object); !o)
        return o;
    // Cited field lines are bare keys, so keyOfLine returns the whole line.
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::orientationField(system, subject), keyOfLine(selectedLine));
    return Outcome::success();
}

Outcome Relations::addCitationMatch(const QString& system, const QString& subject,
                                    const QString& object, const QString& subjectField,
                                    const QString& objectField)
{
    if (Outcome o = checkSubjectObject(subject, object); !o)
        return o;
    if (anyEmpty({&subjectField, &objectField}))
        return refuse(u"没有选择匹配字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &subject},
                                {NameKind::Table, &object}, {NameKind::Field, &subjectField},
                                {NameKind::Field, &objectField}});
        !o)
        return o;
    // Each subject-object pair has its own section, keying each subject field to its matching
    // object field.
    file_.writeString(RelationSections::citationField(system, subject, object), subjectField, objectField);
    return Outcome::success();
}

Outcome Relations::deleteCitationMatch(const QString& system, const QString& subject,
                                       const QString& object, const QString& selectedLine)
{
    // No message of its own; without both tables the section name would be another
    // pair's, so nothing is touched.
    if (subject.isEmpty() || object.isEmpty() || selectedLine.isEmpty())
        return Outcome::success();
    file_.deleteKey(RelationSections::citationField(system, subject, object), keyOfLine(selectedLine));
    return Outcome::success();
}

QStringList Relations::citedFieldLines(const QString& system, const QString& subject,
                                       const QString& object) const
{
    // The orientation section mixes all object tables of the subject; only the fields citing this
    // object are listed.
    return RelationLists::citedFieldLines(
        file_.readSectionValues(RelationSections::orientationField(system, subject)), object);
}

QStringList Relations::citationMatchLines(const QString& system, const QString& subject,
                                          const QString& object) const
{
    return entryLines(file_.readSectionValues(RelationSections::citationField(system, subject, object)));
}

QList<CitedField> Relations::citedFields(const QString& system, const QString& subject) const
{
    QList<CitedField> fields;
    for (const IniEntry& e : file_.readSectionValues(RelationSections::orientationField(system, subject)))
        fields.append({e.key, e.value});
    return fields;
}

QList<MatchedField> Relations::citationMatches(const QString& system, const QString& subject,
                                               const QString& object) const
{
    QList<MatchedField> fields;
    for (const IniEntry& e :
         file_.readSectionValues(RelationSections::citationField(system, subject, object)))
        fields.append({e.key, e.value});
    return fields;
}

// --- summation -----------------------------------------------------------------------

Outcome Relations::addSummation(const QString& system, const QString& total,
                                const QString& accumulated, const QString& totalField,
                                const QString& accumulatedField)
{
    if (Outcome o = checkSummationTables(total, accumulated); !o)
        return o;
    if (anyEmpty({&totalField, &accumulatedField}))
        return refuse(u"没有选择关联字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &total},
                                {NameKind::Table, &accumulated}, {NameKind::Field, &totalField},
                                {NameKind::Field, &accumulatedField}});
        !o)
        return o;
    // Keyed by the accumulated field with the total field as value, in a section whose name puts
    // the accumulated table first.
    file_.writeString(RelationSections::summationField(system, accumulated, total), accumulatedField,
                      totalField);
    return Outcome::success();
}

Outcome Relations::deleteSummation(const QString& system, const QString& total,
                                   const QString& accumulated, const QString& selectedLine)
{
    if (Outcome o = checkSummationTables(total, accumulated); !o)
        return o;
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::summationField(system, accumulated, total),
                        valueOfLine(selectedLine));
    return Outcome::success();
}

QStringList Relations::summationLines(const QString& system, const QString& total,
                                      const QString& accumulated) const
{
    return RelationLists::summationLines(
        file_.readSectionValues(RelationSections::summationField(system, accumulated, total)));
}

QList<SummationPair> Relations::summationPairs(const QString& system, const QString& total,
                                               const QString& accumulated) const
{
    QList<SummationPair> pairs;
    for (const IniEntry& e :
         file_.readSectionValues(RelationSections::summationField(system, accumulated, total)))
        pairs.append({e.key, e.value});
    return pairs;
}

// --- add/allay -----------------------------------------------------------------------

Outcome Relations::addRelatedField(AddAllayVariant v, const QString& system,
                                   const QString& subject, const QString& object,
                                   const QString& subjectKey, const QString& objectKey,
                                   const QString& subjectField, const QString& objectField)
{
    if (Outcome o = checkAddAllayTables(subject, object); !o)
        return o;
    // All four fields must be chosen; any empty one gives the same refusal.
    if (anyEmpty({&subjectKey, &objectKey, &subjectField, &objectField}))
        return refuse(u"没有选择关联字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &subject},
                                {NameKind::Table, &object}, {NameKind::Field, &subjectKey},
                                {NameKind::Field, &objectKey}, {NameKind::Field, &subjectField},
                                {NameKind::Field, &objectField}});
        !o)
        return o;
    // Makes two entries in one update. The related section maps the subject field to
    // <object>.<object field>. The key section maps the object table to <subject key>><object
    // key>. Example: Qty=Stock.Amount and Stock=Code>Code.
    file_.update([&](IniDocument& doc) {
        doc.setValue(RelationSections::relatedField(v, system, subject), subjectField,
                     joinNames(object, objectField, tableFieldSeparator));
        doc.setValue(RelationSections::keyField(v, system, subject), object,
                     joinNames(subjectKey, objectKey, linkSeparator));
    });
    return Outcome::success();
}

Outcome Relations::deleteRelatedField(AddAllayVariant v, const QString& system,
                                      const QString& subject, const QString& object,
                                      const QString& selectedLine)
{
    if (Outcome o = checkAddAllayTables(subject, object); !o)
        return o;
    if (selectedLine.isEmpty())
        return Outcome::success();
    const QString related = RelationSections::relatedField(v, system, subject);
    file_.update([&](IniDocument& doc) {
        doc.removeKey(related, keyOfLine(selectedLine));
        // The key pair belongs to the object table, not to one related field: the
        // other related fields of the same object still need it.
        for (const IniEntry& e : doc.entries(related)) {
            // Returning leaves only the lambda, keeping the key pair. Example: after removing
            // Qty=Stock.Amount, a remaining Price=Stock.Cost keeps Stock's key pair.
            if (splitNames(e.value, tableFieldSeparator).first == object)
                return;
        }
        // Reached only when no related field of this object is left.
        doc.removeKey(RelationSections::keyField(v, system, subject), object);
    });
    return Outcome::success();
}

Outcome Relations::addSameField(AddAllayVariant v, const QString& system, const QString& subject,
                                const QString& object, const QString& subjectField,
                                const QString& objectField)
{
    // Unlike addRelatedField, this match refuses a subject equal to the object.
    if (Outcome o = checkSubjectObject(subject, object); !o)
        return o;
    if (anyEmpty({&subjectField, &objectField}))
        return refuse(u"没有选择匹配字段！  ");
    if (Outcome o = checkNames({{NameKind::System, &system}, {NameKind::Table, &subject},
                                {NameKind::Table, &object}, {NameKind::Field, &subjectField},
                                {NameKind::Field, &objectField}});
        !o)
        return o;
    file_.writeString(RelationSections::sameField(v, system, subject, object), subjectField, objectField);
    return Outcome::success();
}

Outcome Relations::deleteSameField(AddAllayVariant v, const QString& system,
                                   const QString& subject, const QString& object,
                                   const QString& selectedLine)
{
    if (Outcome o = checkSubjectObject(subject, object); !o)
        return o;
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::sameField(v, system, subject, object), keyOfLine(selectedLine));
    return Outcome::success();
}

QStringList Relations::relatedFieldLines(AddAllayVariant v, const QString& system,
                                         const QString& subject, const QString& object) const
{
    // The related section holds the fields of every object table; only this object's are listed,
    // with the table part dropped.
    return RelationLists::relatedFieldLines(
        file_.readSectionValues(RelationSections::relatedField(v, system, subject)), object);
}

QStringList Relations::sameFieldLines(AddAllayVariant v, const QString& system,
                                      const QString& subject, const QString& object) const
{
    return entryLines(file_.readSectionValues(RelationSections::sameField(v, system, subject, object)));
}

QList<RelatedField> Relations::relatedFields(AddAllayVariant v, const QString& system,
                                             const QString& subject) const
{
    QList<RelatedField> fields;
    for (const IniEntry& e : file_.readSectionValues(RelationSections::relatedField(v, system, subject))) {
        const NamePair target = splitNames(e.value, tableFieldSeparator);
        // Each record carries the subject field, then the object table and object field split at
        // the first ".".
        fields.append({e.key, target.first, target.second});
    }
    return fields;
}

std::optional<KeyPair> Relations::keyPair(AddAllayVariant v, const QString& system,
                                          const QString& subject, const QString& object) const
{
    // No value when the object has no key pair: none of its related fields was added, or the last
    // one was deleted.
    const auto value = file_.document().value(RelationSections::keyField(v, system, subject), object);
    if (!value)
        return std::nullopt;
    const NamePair p = splitNames(*value, linkSeparator);
    return KeyPair{p.first, p.second};
}

QList<MatchedField> Relations::sameFields(AddAllayVariant v, const QString& system,
                                          const QString& subject, const QString& object) const
{
    QList<MatchedField> fields;
    for (const IniEntry& e :
         file_.readSectionValues(RelationSections::sameField(v, system, subject, object)))
        fields.append({e.key, e.value});
    return fields;
}

// --- query association ---------------------------------------------------------------

Outcome Relations::addQueryAssociation(const QString& condition, const QString& query,
                                       const QString& conditionField)
{
    if (condition.isEmpty() || query.isEmpty())
        return refuse(u"条件数据库表或查询数据库表不能为空！  ");
    if (condition == query)
        return refuse(u"条件数据库表与查询数据库表不能是同一数据库表！  ");
    if (conditionField.isEmpty())
        return refuse(u"没有选择关联字段！  ");
    // Query associations have no system part, so only the table and field names are checked.
    if (Outcome o = checkNames({{NameKind::Table, &condition}, {NameKind::Table, &query},
                                {NameKind::Field, &conditionField}});
        !o)
        return o;
    // Keyed by the query table, with the condition field as value.
    file_.writeString(RelationSections::queryAsso(condition), query, conditionField);
    return Outcome::success();
}

Outcome Relations::deleteQueryAssociation(const QString& condition, const QString& selectedLine)
{
    // Only the condition table is needed to find the section; the query table comes from the
    // selected line.
    if (condition.isEmpty())
        return refuse(u"条件数据库表不能为空！  ");
    if (!selectedLine.isEmpty())
        file_.deleteKey(RelationSections::queryAsso(condition), keyOfLine(selectedLine));
    return Outcome::success();
}

QStringList Relations::queryAssociationLines(const QString& condition) const
{
    return RelationLists::queryAssociationLines(
        file_.readSectionValues(RelationSections::queryAsso(condition)));
}

QList<QueryAssociation> Relations::queryAssociations(const QString& condition) const
{
    QList<QueryAssociation> list;
    for (const IniEntry& e : file_.readSectionValues(RelationSections::queryAsso(condition)))
        list.append({e.key, e.value});
    return list;
}

QStringList Relations::fieldChoices(Database& db, const QString& table, RelationFieldUse use)
{
    // An unchosen or missing table yields no choices, so no columns are requested for it.
    if (table.isEmpty() || !db.tableExists(table))
        return {};
    // Columns keep the database's order, filtered by the kinds the use allows.
    return relationFieldChoices(db.columns(table), use);
}

} // namespace kesto
