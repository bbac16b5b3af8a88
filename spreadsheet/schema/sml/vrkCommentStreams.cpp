// The hand-written members of the comments part: the comment list asks its write event for one
// comment at a time, and the comments element writes the list whatever it holds.
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

namespace sml {

// Asks the write event until it fills the reused comment with something to write or answers
// false; the comment filled stays in FComment for Write (FPending).
int TCT_CommentList::CheckAssigned() {
    while (!FPending && FOnWriteComment) {
        FComment.Clear();
        bool more = false;
        FOnWriteComment(&FComment, more);
        if (!more) break;
        FPending = FComment.CheckAssigned() > 0;
    }
    FAssigneds = FPending ? xaElements : 0;
    return FPending ? 1 : 0;
}

// The comment CheckAssigned took first, then every further one the write event gives. A comment
// the event leaves empty is skipped.
void TCT_CommentList::Write(TVrkWriteXML& AWriter) const {
    auto& self = const_cast<TCT_CommentList&>(*this);
    TCT_Comment& item = self.FComment;
    for (;;) {
        if (!self.FPending) {
            if (!FOnWriteComment) break;
            item.Clear();
            bool more = false;
            FOnWriteComment(&item, more);
            if (!more) break;
            if (item.CheckAssigned() == 0) continue;
        }
        self.FPending = false;
        VrkWriteChild(AWriter, item, "comment");
        item.Clear();
    }
}

void TCT_Comments::Write(TVrkWriteXML& AWriter) const {
    if (FAuthors.FAuthorVrkList.empty() && FCommentList.Assigned()) {
        AWriter.BeginTag("authors");
        AWriter.SimpleTextTag("author", "");
        AWriter.EndTag();
    } else if (FAuthors.Assigned()) {
        VrkWriteChild(AWriter, FAuthors, "authors");
    }
    AWriter.BeginTag("commentList");
    FCommentList.Write(AWriter);
    AWriter.EndTag();
    if (FExtLst.Assigned()) VrkWriteChild(AWriter, FExtLst, "extLst");
}

} // namespace sml
