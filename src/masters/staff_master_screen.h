#pragma once

#include "shell/master_screen.h"

namespace krb {

class DbEdit;

// GTN1200 staff master maintenance: four-character staff codes numbered automatically,
// names kept as typed, all edits committed at once.
class TfrmGTN1200 : public MasterScreen
{
    Q_OBJECT

public:
    explicit TfrmGTN1200(const ScreenContext& context, QWidget* parent = nullptr);

    DbEdit* dedSyubetsuCD() const { return m_dedSyubetsuCD; }
    DbEdit* dedSyubetsuNM() const { return m_dedSyubetsuNM; }
    DbEdit* dedTantoRyaksyo() const { return m_dedTantoRyaksyo; }

protected:
    void entryEnter(int index) override;
    bool reloadAfterCommit(int result) const override;

private:
    static Definition definition();

    DbEdit* m_dedSyubetsuCD = nullptr;
    DbEdit* m_dedSyubetsuNM = nullptr;
    DbEdit* m_dedTantoRyaksyo = nullptr;
};

}  // namespace krb
