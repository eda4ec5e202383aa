#pragma once

#include <QString>

// Every request the data service serves: a program ID and a four-digit operation code.
// The server mode sends the same pairs, so they are part of the program's contract and
// named here once; the constants carry the names of the operations that answer them.

namespace krb {

struct Request
{
    constexpr Request(const char* id, const char* operationCode)
        : programId(id), code(operationCode)
    {
    }

    QLatin1StringView programId;
    QLatin1StringView code;
};

namespace requests {

// The usage log's entry (its one row of cdsKRB): sent first on every new server connection.
inline constexpr Request UsageEntry{"PSYSC", "0000"};

// Members (GTN1100).
inline constexpr Request GetKaiinMaster{"GTN1100", "0100"};
inline constexpr Request FindKaiin{"GTN1100", "0110"};
inline constexpr Request FindOrAddKaiin{"GTN1100", "0120"};
inline constexpr Request UpdateKaiin{"GTN1100", "0200"};

// Staff (GTN1200).
inline constexpr Request GetTantoMaster{"GTN1200", "0100"};
inline constexpr Request UpdateTanto{"GTN1200", "0200"};

// Products (GTN1300).
inline constexpr Request FindSyohin{"GTN1300", "0110"};
inline constexpr Request UpdateSyohin{"GTN1300", "0200"};

// Commission rates (GTN1400).
inline constexpr Request GetZeiritsuMaster{"GTN1400", "0100"};
inline constexpr Request UpdateZeiritsu{"GTN1400", "0200"};
inline constexpr Request GetZeiritsuInUse{"GTN1400", "0800"};

// Slips and statements (GTN1000).
inline constexpr Request GetShusaiIchiran{"GTN1000", "0110"};
inline constexpr Request GetDempyoNoIchiran{"GTN1000", "0090"};
inline constexpr Request GetUriageMeisai{"GTN1000", "0100"};
inline constexpr Request UpdateDempyo{"GTN1000", "0200"};
inline constexpr Request GetDempyoIchiran{"GTN1000", "1500"};
inline constexpr Request GetKaiinIchiran{"GTN1000", "1501"};
inline constexpr Request GetDempyoMeisai{"GTN1000", "1510"};
// A member's statement lines, for the reports.
inline constexpr Request GetKeisanSyoMeisai{"GTN1000", "1520"};
// The same lines, for the statement list.
inline constexpr Request GetKeisanSyoMeisaiForList{"GTN1000", "0120"};
inline constexpr Request GetNichiSyukei{"GTN1000", "1530"};
inline constexpr Request GetKikanSyukei{"GTN1000", "1540"};

// Data maintenance (GTN1900): each empties one table.
inline constexpr Request ClearKaiin{"GTN1900", "1910"};
inline constexpr Request ClearTanto{"GTN1900", "1920"};
inline constexpr Request ClearSyohin{"GTN1900", "1930"};
inline constexpr Request ClearZeiritsu{"GTN1900", "1940"};
inline constexpr Request ClearKeisansyo{"GTN1900", "1950"};
inline constexpr Request ClearSaiban{"GTN1900", "1980"};

}  // namespace requests

}  // namespace krb
