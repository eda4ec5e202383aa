/*
 * Checks rows headed into a table, or already in one, against the rules the screens keep. The
 * constructor picks, by table name, the key, required, date, flag, rate and period fields. It then
 * adds the working and deletion flags to every table. check applies these rules row by row. It
 * first gathers the keys and unique texts of the existing table, so that it finds clashes with
 * stored rows as well as clashes among the checked rows.
 */
#include "tools/row_rules.h"

#include "data/client_table.h"
#include "data/master_ops.h"
#include "data/rate_rule.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"
#include "app_core/common_routines.h"

#include <QLocale>
#include <QSet>

namespace krb {

namespace {

// Text of a stored row, null as empty.
QString textAt(const ColumnStore& store, int field, uint32_t row)
{
    const Column& c = store.column(field);
    return c.isNull(row) ? QString() : c.text(row);
}

bool hasControl(QStringView text)
{
    // Any character below 0x20, and DEL, counts, so tabs and line breaks are refused as well.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString keyOf(const ColumnStore& store, const std::vector<int>& fields, uint32_t row)
{
    QStringList parts;
    for (int f : fields) parts << textAt(store, f, row);
    // Joining with NUL keeps ("a", "bc") and ("ab", "c") apart as keys.
    return parts.join(QChar(0));  // a character no stored text holds
}

}  // namespace

RowRules::RowRules(const QString& tableName)
{
    // A list holding only the empty string: the value must be empty or null.
    const QStringList emptyFlags{QString()};
    if (tableName == layouts::kaiin().tableName) {
        // In the master tables the code field is both the whole key and required.
        m_key = m_required = {schema::kaiin::KaiinCD};
    } else if (tableName == layouts::tanto().tableName) {
        m_key = m_required = {schema::tanto::TantoCD};
    } else if (tableName == layouts::syohin().tableName) {
        m_key = m_required = {schema::syohin::SyohinCD};
    } else if (tableName == layouts::zeiritsu().tableName) {
        m_key = m_required = {schema::zeiritsu::GyoBango};
        m_dates = {schema::zeiritsu::KaishiBi, schema::zeiritsu::SyuryoBi};
        m_flags = {{schema::zeiritsu::ShiyoFlag, {QString(), "0", "1"}}};
        m_rate = schema::zeiritsu::Zeiritsu;
        m_start = schema::zeiritsu::KaishiBi;
        m_end = schema::zeiritsu::SyuryoBi;
    } else if (tableName == layouts::saiban().tableName) {
        // Slip numbering writes 番号 into a new row of an empty table and leaves its 区分
        // empty, so 区分 is a key but may be empty.
        m_key = {schema::saiban::Kubun};
        m_dates = {schema::saiban::Hizuke};
    } else if (tableName == layouts::keisan().tableName) {
        // The line key the slip entry finds a stored line by.
        m_key = QStringList{"主催名", "伝票日付", "伝票番号", "明細区分", "明細行番", "会員名略称"};
        m_required = QStringList{"伝票日付", "伝票番号", "明細区分", "明細行番"};
        m_dates = {schema::keisan::DempyoBi};
        m_flags = {{schema::keisan::MeisaiKubun, {QStringLiteral("K")}}};
    }
    m_unique = ops::UniqueTextField(tableName);
    // The working flags are empty in stored rows; the deletion flag is 0 or 1.
    for (const char* flag : {"_DELETEKB", "_INSERTKB", "_UPDATEKB"})
        m_flags.append({QString::fromUtf8(flag), emptyFlags});
    // Every table also gets the three working flags, which allow only empty, and the deletion
    // flag, which allows empty, 0 or 1.
    m_flags.append({schema::audit::SakujoFlag, {QString(), "0", "1"}});
}

QList<RowRules::Break> RowRules::check(const ClientTable& table,
                                       const std::vector<uint32_t>& rows,
                                       const ClientTable* existing, qsizetype limit) const
{
    const ColumnStore& store = table.Store();
    const auto indexOf = [&](const ColumnStore& s, const QString& name) {
        return s.fieldIndex(name);
    };
    QList<Break> breaks;
    const auto report = [&](qsizetype at, const QString& field, const QString& problem) {
        // Problems past limit are dropped, and the row loop also stops once limit is reached. With
        // limit 0 no row is checked at all.
        if (breaks.size() < limit) breaks.append({at, field, problem});
    };

    std::vector<int> keyFields;
    for (const QString& k : m_key)
        if (indexOf(store, k) >= 0) keyFields.push_back(indexOf(store, k));
    const int uniqueField = m_unique.isEmpty() ? -1 : indexOf(store, m_unique);

    // Keys and unique texts already taken, by the table the rows go into.
    QSet<QString> keys;
    QSet<QString> uniques;
    // An inactive or null existing table adds nothing. Its fields are looked up by name in its own
    // layout, so the two column orders may differ.
    if (existing && existing->Active()) {
        const ColumnStore& old = existing->Store();
        std::vector<int> oldKey;
        for (const QString& k : m_key)
            if (indexOf(old, k) >= 0) oldKey.push_back(indexOf(old, k));
        const int oldUnique = m_unique.isEmpty() ? -1 : indexOf(old, m_unique);
        for (uint32_t r : existing->Order()) {
            if (!oldKey.empty()) keys.insert(keyOf(old, oldKey, r));
            if (oldUnique >= 0) uniques.insert(textAt(old, oldUnique, r));
        }
    }

    for (qsizetype at = 0; at < qsizetype(rows.size()) && breaks.size() < limit; ++at) {
        const uint32_t r = rows[size_t(at)];
        for (int f = 0; f < store.fieldCount(); ++f) {
            if (store.fields()[f].type != FieldType::Text) continue;
            const QString t = textAt(store, f, r);
            // The control check wins, so a text field gets at most one text break per row.
            if (hasControl(t))
                report(at, store.fields()[f].name, QStringLiteral("制御文字は使えません"));
            else if (!fitsSjis(t))
                report(at, store.fields()[f].name, QStringLiteral("Shift_JIS にない文字があります"));
        }
        for (const QString& name : m_required) {
            const int f = indexOf(store, name);
            // Text holding only spaces counts as empty.
            if (f >= 0 && textAt(store, f, r).trimmed().isEmpty())
                report(at, name, QStringLiteral("空にはできません"));
        }
        for (const QString& name : m_dates) {
            const int f = indexOf(store, name);
            const QString t = f >= 0 ? textAt(store, f, r) : QString();
            // The date must come back unchanged from ToSlashDate, so only text already in
            // yyyy/MM/dd form passes. An unreadable date fails as well.
            if (!t.isEmpty() && ToSlashDate(t) != t)
                report(at, name, QStringLiteral("日付 '%1' は yyyy/MM/dd の実在する日付ではありません")
                                     .arg(t));
        }
        for (const auto& [name, allowed] : m_flags) {
            const int f = indexOf(store, name);
            if (f < 0) continue;
            const Column& c = store.column(f);
            // Integer flag columns are compared as decimal text, with null as empty: a stored 1
            // matches the allowed "1".
            const QString t = c.isNull(r) ? QString()
                              : c.type() == FieldType::Integer ? QString::number(c.ints()[r])
                                                               : c.text(r);
            if (!allowed.contains(t)) {
                QStringList shown;
                for (const QString& a : allowed)
                    shown << (a.isEmpty() ? QStringLiteral("空") : QStringLiteral("'%1'").arg(a));
                report(at, name, QStringLiteral("'%1' は使えない値です（使える値: %2）")
                                     .arg(t, shown.join(QStringLiteral("、"))));
            }
        }
        if (!m_rate.isEmpty()) {
            const int f = indexOf(store, m_rate);
            const QString t = f >= 0 ? textAt(store, f, r).trimmed() : QString();
            bool ok = false;
            // The C locale always reads "." as the decimal point. A blank rate passes.
            const double rate = QLocale::c().toDouble(t, &ok);
            if (!t.isEmpty() && (!ok || !IsStorableRatePercent(rate)))
                report(at, m_rate,
                       QStringLiteral("'%1' は 0 から 99 までの整数ではありません").arg(t));
        }
        if (!m_start.isEmpty()) {
            const int s = indexOf(store, m_start), e = indexOf(store, m_end);
            const QString start = s >= 0 ? textAt(store, s, r) : QString();
            const QString end = e >= 0 ? textAt(store, e, r) : QString();
            // Plain text comparison gives date order because both values are in yyyy/MM/dd form.
            // The two dates are compared even when one already failed the date check.
            if (!start.isEmpty() && !end.isEmpty() && end < start)
                report(at, m_end, QStringLiteral("終了日 %1 が開始日 %2 より前です").arg(end, start));
        }
        if (!keyFields.empty()) {
            const QString key = keyOf(store, keyFields, r);
            if (keys.contains(key)) {
                report(at, m_key.join(u';'), QStringLiteral("同じキーの行がすでにあります"));
            }
            // The key is added after the check. Of two equal rows in the batch, only the second is
            // reported.
            keys.insert(key);
        }
        if (uniqueField >= 0) {
            const QString t = textAt(store, uniqueField, r);
            if (uniques.contains(t))
                report(at, m_unique, QStringLiteral("'%1' はほかの行がすでに使っています").arg(t));
            // An empty text is also a value here. A second row whose unique field is empty is
            // reported, just like a repeated name.
            uniques.insert(t);
        }
    }
    return breaks;
}

}  // namespace krb
