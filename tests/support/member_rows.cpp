/*
 * Builds text rows for master tables in tests. A master row is the caller's values followed by
 * seven fixed audit columns, and a member row puts code, name and abbreviation in front of them.
 * fillMembers passes such rows to fillTable. The sample list is rebuilt on every call, and
 * sampleMember searches it.
 */
#include "member_rows.h"

#include "test_support.h"

namespace krb::test {

QList<Member> sampleMembers()
{
    return {{QStringLiteral("00000001"), QStringLiteral("山田太郎"), QStringLiteral("山田")},
            {QStringLiteral("00000002"), QStringLiteral("鈴木花子"), QStringLiteral("鈴木")},
            {QStringLiteral("00000003"), QStringLiteral("佐藤一郎"), QStringLiteral("佐藤")}};
}

std::optional<Member> sampleMember(const QString& codeOrAbbr)
{
    for (const Member& m : sampleMembers())
        if (m.code == codeOrAbbr || m.abbr == codeOrAbbr) return m;
    return std::nullopt;
}

QStringList masterRow(const QStringList& values)
{
    const QString stamp = QStringLiteral("2024/01/05 09:00:00");
    return values
        + QStringList{QStringLiteral("0"), stamp, QStringLiteral("USER01"),
                      QStringLiteral("PC01"), stamp, QStringLiteral("USER01"),
                      QStringLiteral("PC01")};
}

QStringList memberRow(const QString& code, const QString& name, const QString& abbr)
{
    return masterRow({code, name, abbr});
}

void fillMembers(ClientTable& members, const QList<Member>& list)
{
    QList<QStringList> rows;
    for (const Member& m : list) rows << memberRow(m.code, m.name, m.abbr);
    fillTable(members, rows);
}

}  // namespace krb::test
