// The document search window: a search text and whether to search the goods rows too. No part
// of the program opens it yet; it only collects the two values.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmSeekDoc;
}

class TfrmSeekDoc : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSeekDoc(QWidget* parent = nullptr);
    ~TfrmSeekDoc() override;

    // Shows the window modally; true whichever way it was closed.
    bool Execute();

    std::string SearchText() const;
    // "Sök i godsfältet": search the goods rows as well.
    bool SearchLines() const;

private:
    std::unique_ptr<Ui::TfrmSeekDoc> ui;
};
