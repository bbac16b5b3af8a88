// A picture reference's link to a picture of the workbook's picture manager.
#pragma once

namespace xls {
class TXc12GraphicImage;
class TXc12GraphicManager;
} // namespace xls

namespace dml {

// The picture a blip shows. A picture found while reading is the drawing's (its users count
// stays); one set by code or copied from another blip counts one more user, given back when
// the reference changes or goes.
class TVrkImageRef {
public:
    TVrkImageRef() = default;
    TVrkImageRef(const TVrkImageRef&) = delete;
    TVrkImageRef& operator=(const TVrkImageRef& ASource) {
        Set(ASource.FImage, ASource.FManager);
        return *this;
    }
    ~TVrkImageRef() { Release(); }

    xls::TXc12GraphicImage* Image() const { return FImage; }
    explicit operator bool() const { return FImage != nullptr; }
    // The picture found for a relationship while reading (not counted).
    void Found(xls::TXc12GraphicImage* AImage, xls::TXc12GraphicManager* AManager);
    // Another picture, counting one more user of it; the one held before is given back.
    void Set(xls::TXc12GraphicImage* AImage, xls::TXc12GraphicManager* AManager);

private:
    void Release();
    xls::TXc12GraphicImage* FImage = nullptr;
    xls::TXc12GraphicManager* FManager = nullptr;
    bool FCounted = false;
};

} // namespace dml
