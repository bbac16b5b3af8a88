// The reduced XML reader of drawings. It is the XML document model with one decoding rule
// for every file, whatever its declaration says: well-formed UTF-8 is read as UTF-8 and any
// other byte as Windows-1252 (a UTF-16 byte order mark is still honoured). Drawings written by this
// system carry their markup in Windows-1252 and their element text in UTF-8; drawings of other
// programs are UTF-8.
#pragma once

#include "platform/xml/XmlDoc.h"

#include <cstdint>
#include <string>
#include <string_view>

using TQvXmlNode = TXmlNode;
using TQvXmlNodeList = TXmlNodeList;
using TQvXmlAttribute = TXmlAttribute;
using TQvXmlAttributeList = TXmlAttributeList;

class TQvXmlDoc : public TXmlDoc {
protected:
    std::string_view DecodeBytes(std::string_view ABytes, const std::string& APresetEncoding,
                                 std::string& ABuffer) override;
};

// The element-text decoding of the reduced reader: XmlLenientUtf8.
std::string QvUTF8Decode(std::string_view ABytes);

// The base-2 digits of AValue (0 or more), padded with "0" in front to ADigits digits.
std::string IntToBin(uint32_t AValue, int ADigits);
// Reads "0" and "1" from the left up to the first other character; 32-bit, wrapping.
int32_t BinToInt(std::string_view AText);
