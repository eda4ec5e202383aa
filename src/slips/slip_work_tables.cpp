/*
 * Builds the slip entry screen's working tables, each given a name and declared fields and created
 * empty. It gives one-based access to the 25 line rows and their shadows and empties them all on
 * demand.
 */
#include "slips/slip_work_tables.h"

#include "data/table_layouts.h"
#include "slips/slip_columns.h"

namespace krb {

namespace {

void create(ClientTable& table, const QString& name, const FieldDefs& fields)
{
    table.SetName(name);
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
}

}  // namespace

SlipWorkTables::SlipWorkTables()
{
    using F = FieldDef;
    create(cdsSearch, QStringLiteral("cdsSearch"),
           {F::text(slipcol::kOrganizer, 30), F::text(slipcol::kSlipNo, 6),
            F::text(slipcol::kDate, 10), F::text(slipcol::kSellerCode, 8),
            F::text(slipcol::kSellerName, 50), F::text(slipcol::kSeller, 10)});
    create(cdsDempyoNo, QStringLiteral("cdsDempyoNo"), {F::text(slipcol::kSlipNo, 6)});

    // The totals record is the statement layout plus two currency columns for the slip amount and
    // commission; its copy shares the same fields.
    FieldDefs totals = layouts::keisan().fields;
    totals << F::currency(slipcol::kSlipAmount) << F::currency(slipcol::kSlipCommission);
    create(cdsDTLE00, QStringLiteral("cdsDTLE00"), totals);
    create(cdsDTLE00_ORG, QStringLiteral("cdsDTLE00_ORG"), totals);

    // The working lines and their baseline share the plain statement layout, so rows compare field
    // by field.
    const FieldDefs lines = layouts::keisan().fields;
    create(cdsDTL, QStringLiteral("cdsDTL"), lines);
    create(cdsDTL_ORG, QStringLiteral("cdsDTL_ORG"), lines);

    const FieldDefs rowFields = lineRowFields();
    for (int r = 1; r <= kRows; ++r) {
        // The rows are named cdsDTLE01 to cdsDTLE25 and their shadows add "_ORG", so row 3 is
        // cdsDTLE03 and its shadow cdsDTLE03_ORG.
        const QString name = QStringLiteral("cdsDTLE%1").arg(r, 2, 10, QLatin1Char('0'));
        m_rows[r - 1] = std::make_unique<ClientTable>();
        create(*m_rows[r - 1], name, rowFields);
        m_shadows[r - 1] = std::make_unique<ClientTable>();
        create(*m_shadows[r - 1], name + QStringLiteral("_ORG"), rowFields);
    }
}

SlipWorkTables::~SlipWorkTables() = default;

FieldDefs SlipWorkTables::lineRowFields()
{
    FieldDefs fields = layouts::keisan().fields;
    for (FieldDef& f : fields) {
        // Product name, quantity and price are narrowed by name on a copy of the layout, so all
        // other columns stay as in the working lines.
        if (f.name == slipcol::kProductName) f.size = 30;
        if (f.name == slipcol::kQuantity) f = f.withRange(0, 9999);
        if (f.name == slipcol::kPrice) f = f.withRange(0, 10000000);
    }
    return fields;
}

ClientTable& SlipWorkTables::row(int r)
{
    // Rows are one-based: r runs from 1 to kRows and maps to slot r − 1.
    Q_ASSERT(r >= 1 && r <= kRows);
    return *m_rows[r - 1];
}

ClientTable& SlipWorkTables::shadow(int r)
{
    Q_ASSERT(r >= 1 && r <= kRows);
    return *m_shadows[r - 1];
}

QList<ClientTable*> SlipWorkTables::rows() const
{
    QList<ClientTable*> list;
    for (const auto& row : m_rows) list << row.get();
    return list;
}

void SlipWorkTables::emptyAll()
{
    for (ClientTable* t : {&cdsSearch, &cdsDempyoNo, &cdsDTLE00, &cdsDTLE00_ORG, &cdsDTL,
                           &cdsDTL_ORG})
        t->EmptyDataSet();
    for (int r = 1; r <= kRows; ++r) {
        row(r).EmptyDataSet();
        shadow(r).EmptyDataSet();
    }
}

}  // namespace krb
