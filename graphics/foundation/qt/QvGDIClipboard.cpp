// The clipboard wrapper on QClipboard.
#include "graphics/foundation/qt/QvGDIClipboard.h"

#include "platform/rtl/Streams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// Both transfers start with this lookup and return false when it gives null. The cast yields null
// for a missing application as well as for one without a GUI, so QGuiApplication::clipboard() is
// not called in either case.
QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}
} // namespace

bool TQvGDIClipboard::ReadInkscape(rtl::TStream& AStream) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasFormat(CInkscapeFormat)) return false;
    const QByteArray bytes = data->data(CInkscapeFormat);
    AStream.WriteBuffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool TQvGDIClipboard::WriteInkscape(rtl::TStream& AStream) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return false;
    const int64_t size = AStream.Size();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // The size covers the whole stream, so reading must start at 0 wherever the caller left the
    // position; afterwards it stands at the end.
    AStream.SetPosition(0);
    AStream.ReadBuffer(bytes.data(), static_cast<size_t>(size));
    auto* data = new QMimeData; // the clipboard takes ownership
    data->setData(CInkscapeFormat, bytes);
    clipboard->setMimeData(data);
    return true;
}
