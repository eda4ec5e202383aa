#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krb {
class ClientTable;
}

namespace krb::test {

struct Member
{
    QString code;  // 会員コード
    QString name;  // 会員名
    QString abbr;  // 会員名略称
};

// The three members screen tests start from: 山田太郎 (山田), 鈴木花子 (鈴木) and
// 佐藤一郎 (佐藤), codes 00000001 to 00000003.
QList<Member> sampleMembers();
// The sample member with this code or abbreviation.
std::optional<Member> sampleMember(const QString& codeOrAbbr);

// A master table row: the values given, then the audit columns of one earlier session
// (not deleted, made and changed 2024/01/05 09:00:00 by USER01 on PC01).
QStringList masterRow(const QStringList& values);
// A member table row.
QStringList memberRow(const QString& code, const QString& name, const QString& abbr);
// Fills a table in the member layout with these members.
void fillMembers(ClientTable& members, const QList<Member>& list = sampleMembers());

}  // namespace krb::test
