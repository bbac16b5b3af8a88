// The kinds of freight document.
#pragma once

// The document kind; it also indexes the per-kind arrays (default templates, last kind).
enum TZorvDocType { zdtUnknown = 0, zdtWaybill = 1, zdtCMR = 2, zdtDeliveryNote = 3 };
inline constexpr int kZorvDocTypeCount = 4;
