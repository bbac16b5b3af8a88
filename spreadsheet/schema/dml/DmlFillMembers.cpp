// The hand-written members of the fill classes: the relative rectangle's edge access, the fill
// choice's no-fill removal and automatic state, and the picture reference's link to the
// workbook's picture manager.
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/DmlFills.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

namespace dml {

// Gives fills their edge access and automatic state, and ties a blip to the picture it shows.
// Reading keeps the blip's relationship ids as text and then looks the embedded one up in the
// picture manager; writing prefers the picture found and falls back to the text. The reference
// remembers whether it added a user to its picture, and gives back only a user it added itself.
bool TCT_RelativeRect::Equal(std::int32_t ALeft, std::int32_t ARight, std::int32_t ATop,
                             std::int32_t ABottom) const {
    return FL == ALeft && FR == ARight && FT == ATop && FB == ABottom;
}

bool TCT_RelativeRect::SetValues(std::int32_t ALeft, std::int32_t ARight, std::int32_t ATop,
                                 std::int32_t ABottom) {
    FL = ALeft;
    FR = ARight;
    FT = ATop;
    FB = ABottom;
    return true;
}

void TEG_FillProperties::Remove_NoFill() {
    Free_NoFill();
}

bool TEG_FillProperties::GetAutomatic() const {
    return !FChoice;
}

void TEG_FillProperties::SetAutomatic(bool) {}

// Release comes first because it resets all three fields; FCounted stays false afterwards, so
// letting go of this picture later leaves its user count alone.
void TVrkImageRef::Found(xls::TXc12GraphicImage* AImage, xls::TXc12GraphicManager* AManager) {
    Release();
    FImage = AImage;
    FManager = AManager;
}

void TVrkImageRef::Set(xls::TXc12GraphicImage* AImage, xls::TXc12GraphicManager* AManager) {
    // Also guards the count: releasing the last user of the same picture could free it before
    // IncRefCount reached it.
    if (AImage == FImage) return;
    Release();
    FImage = AImage;
    FManager = AManager;
    if (FImage) {
        FImage->IncRefCount();
        FCounted = true;
    }
}

void TVrkImageRef::Release() {
    if (FImage && FCounted) {
        if (FManager)
            FManager->Images().Delete(FImage); // the last user gone frees the picture
        else
            FImage->DecRefCount();
    }
    FImage = nullptr;
    FManager = nullptr;
    FCounted = false;
}

namespace {

xls::TXc12GraphicManager* ManagerOf(TVRKDocBase* AOwner) {
    auto* doc = dynamic_cast<TVRKDocDrawing*>(AOwner);
    return doc ? doc->FGrManager : nullptr;
}

} // namespace

void TCT_Blip::ReadAttributes(TVRKReader& AReader) {
    for (const TVrkAttr& a : AReader.Attrs()) {
        std::string_view t = a.Value;
        if (a.Ns == kNsR && a.Local == "embed") {
            FR_Embed = t;
            // The FRd bits record that an attribute was present, so an empty one is still written
            // back.
            FRd.set(0);
        } else if (a.Ns == kNsR && a.Local == "link") {
            FR_Link = t;
            FRd.set(1);
        } else if (a.Ns == kVrkNsNone && a.Local == "cstate") {
            std::string other;
            FCstate = VrkEnumRead<TST_BlipCompression>(EnumTST_BlipCompression, t, other, AReader,
                                                       a.Name);
            SetCstateOther(other);
            FRd.set(2);
        } else {
            AReader.UnknownAttribute(a);
        }
    }
    // The picture is looked up under the part being read (the document says which); without
    // a manager or package it stays unresolved and the relationship is written back as read.
    auto* doc = dynamic_cast<TVRKDocDrawing*>(FOwner);
    xls::TXc12GraphicManager* manager = doc ? doc->FGrManager : nullptr;
    if (FR_Embed.empty() || !manager) return;
    // A relationship id such as rId1 is unique only within its part, so the lookup needs the owner
    // too: the part noted by the document, else the current sheet.
    std::string owner = doc->FPictureOwnerId;
    if (owner.empty() && manager->XLSOPC() && manager->XLSOPC()->CurrSheet())
        owner = manager->XLSOPC()->CurrSheet()->GetId();
    if (owner.empty()) return;
    FImage.Found(manager->Images().FindByRId(owner, FR_Embed), manager);
}

void TCT_Blip::WriteAttributes(TVrkWriteXML& AWriter) const {
    auto* doc = dynamic_cast<const TVRKDocDrawing*>(FOwner);
    if (doc && doc->FRelNsLocal)
        AWriter.AddAttribute("xmlns:r",
                             "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    xls::TXc12GraphicManager* manager = ManagerOf(FOwner);
    // Saving may give the picture another id than the one read, so the id returned here is used;
    // FR_Embed serves only when no picture, manager or package is at hand.
    if (FImage && manager && manager->XLSOPC())
        AWriter.AddAttribute("r:embed", manager->SaveImageToOPC(*FImage.Image()));
    else if (FRd.test(0) || !FR_Embed.empty())
        AWriter.AddAttribute("r:embed", FR_Embed);
    if (FRd.test(1) || !FR_Link.empty()) AWriter.AddAttribute("r:link", FR_Link);
    // A value of stbcNone is written only if the attribute was read; any other value is written in
    // either case.
    if (FRd.test(2) || FCstate != stbcNone)
        AWriter.AddAttribute("cstate",
                             VrkEnumText(EnumTST_BlipCompression, FCstate, CstateOther()));
}

} // namespace dml
