// Typed ini keys and check-list marks.
#include "app/settings/MyIniFile.h"

#include "platform/rtl/NumText.h"

#include <QListWidget>

// Converts the check marks of a list to one ini text and back. CheckListText and
// ApplyCheckListText work on plain vectors of marks, while the two TMyIniFile methods copy those
// marks from and to the list widget. Marks are tied to item positions, so reordering a list
// changes which item a stored mark belongs to.
std::string CheckListText(const std::vector<bool>& checked) {
    std::string text;
    for (std::size_t i = 0; i < checked.size(); ++i)
        text += std::to_string(i) + (checked[i] ? ":1;" : ":0;");
    return text;
}

void ApplyCheckListText(std::string_view text, std::vector<bool>& checked) {
    while (!text.empty()) {
        const std::size_t semi = text.find(';');
        const std::string_view piece = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        if (piece.empty()) continue;
        const std::size_t colon = piece.find(':');
        const std::string_view state =
            colon == std::string_view::npos ? std::string_view() : piece.substr(colon + 1);
        int index = -1;
        if (!rtl::TryStrToInt(piece.substr(0, colon), index) || index < 0 ||
            index >= static_cast<int>(checked.size()))
            continue;
        // With three checked marks, "0:0;7:1;1:x;" unchecks item 0, skips index 7 as out of range,
        // and leaves items 1 and 2 checked.
        if (state == "1")
            checked[index] = true;
        else if (state == "0")
            checked[index] = false;
    }
}

void TMyIniFile::WriteCheckListBox(const QListWidget* list, const std::string& section,
                                   const std::string& key) {
    std::vector<bool> marks;
    for (int i = 0; i < list->count(); ++i)
        marks.push_back(list->item(i)->checkState() == Qt::Checked);
    WriteString(section, key, CheckListText(marks));
}

void TMyIniFile::ReadCheckListBox(QListWidget* list, const std::string& section,
                                  const std::string& key, bool defaultChecked) const {
    // Starting from the default lets items that the stored text does not mention keep it; a
    // missing key gives "" and so leaves all at the default.
    std::vector<bool> marks(static_cast<std::size_t>(list->count()), defaultChecked);
    ApplyCheckListText(ReadString(section, key, ""), marks);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(marks[i] ? Qt::Checked : Qt::Unchecked);
}
