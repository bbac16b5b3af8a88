// The membership text of a goods group (ItemGroups.Items): the member goods Ids in order, each
// written as exactly 8 upper-case hexadecimal digits ("%.8X"), with no separator. The text has
// no length limit, so a group keeps every member.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The membership text of these Ids, in order.
std::string GroupItemsToText(const std::vector<std::int64_t>& ids);

// The Ids of a membership text: pieces of 8 characters from the start (a shorter rest is read
// the same way), each read as a hexadecimal number; an unreadable piece gives -1. The caller
// keeps only the Ids whose goods record exists.
std::vector<std::int64_t> GroupItemsFromText(std::string_view text);

// The label of a goods entry in the group tree: the type of goods when not empty, else the
// packing mark when not empty, else "[Gods]".
std::string GoodsLabel(const std::string& itemType, const std::string& packingMark);
