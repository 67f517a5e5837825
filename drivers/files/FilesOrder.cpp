// FilesOrder.cpp: comparing stored records by a selection's sort orders.
#include <drivers/files/FilesOrder.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Kov {

namespace {

template <class T>
int order(const T& aLeft, const T& aRight) {
    return aLeft < aRight ? -1 : (aRight < aLeft ? 1 : 0);
}

// NaN before every number, NaNs equal among themselves.
template <class T>
int floatingOrder(T aLeft, T aRight) {
    const bool leftNaN = std::isnan(aLeft);
    const bool rightNaN = std::isnan(aRight);
    if (leftNaN || rightNaN) return order(!leftNaN, !rightNaN);
    return order(aLeft, aRight);
}

int valueOrder(const FValue& aLeft, const FValue& aRight, FKind aKind) {
    switch (aKind) {
    case FKind::ULong:
    case FKind::UInt: return order(*std::get_if<uint32_t>(&aLeft), *std::get_if<uint32_t>(&aRight));
    case FKind::Long:
    case FKind::Int: return order(*std::get_if<int32_t>(&aLeft), *std::get_if<int32_t>(&aRight));
    case FKind::String:
        return order(std::get_if<FText>(&aLeft)->compare(*std::get_if<FText>(&aRight)), 0);
    case FKind::Bool: return order(*std::get_if<bool>(&aLeft), *std::get_if<bool>(&aRight));
    case FKind::Float:
        return floatingOrder(*std::get_if<float>(&aLeft), *std::get_if<float>(&aRight));
    case FKind::Double:
        return floatingOrder(*std::get_if<double>(&aLeft), *std::get_if<double>(&aRight));
    case FKind::Timestamp: {
        const FTimestamp& left = *std::get_if<FTimestamp>(&aLeft);
        const FTimestamp& right = *std::get_if<FTimestamp>(&aRight);
        if (left.days != right.days) return order(left.days, right.days);
        return order(left.seconds, right.seconds);
    }
    case FKind::Blob: break;
    }
    return 0;
}

// A number that sorts as valueOrder sorts doubles: NaN (0) first, then by
// value, -0.0 the same as 0.0.
uint64_t floatingLead(double aValue) {
    if (std::isnan(aValue)) return 0;
    if (aValue == 0) aValue = 0;
    const uint64_t bits = std::bit_cast<uint64_t>(aValue);
    constexpr uint64_t kSign = uint64_t{1} << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

uint64_t signedLead(int32_t aValue) {
    return static_cast<uint32_t>(aValue) ^ uint32_t{0x80000000};
}

// The first eight bytes of a text, big-endian, zeros after its end: a
// shorter text's lead is below a longer one's with the same bytes.
uint64_t textLead(const char* aText) {
    uint64_t lead = 0;
    for (int i = 0; i < 8 && aText[i] != 0; ++i) {
        lead |= uint64_t{static_cast<unsigned char>(aText[i])} << (56 - 8 * i);
    }
    return lead;
}

// A number that sorts as valueOrder sorts values of aKind: equal numbers
// are equal values, except for texts, which are only equal in their first
// eight bytes.
uint64_t leadOf(const FValue& aValue, FKind aKind) {
    switch (aKind) {
    case FKind::ULong:
    case FKind::UInt: return *std::get_if<uint32_t>(&aValue);
    case FKind::Long:
    case FKind::Int: return signedLead(*std::get_if<int32_t>(&aValue));
    case FKind::String: return textLead(std::get_if<FText>(&aValue)->c_str());
    case FKind::Bool: return *std::get_if<bool>(&aValue) ? 1 : 0;
    case FKind::Float: return floatingLead(*std::get_if<float>(&aValue));
    case FKind::Double: return floatingLead(*std::get_if<double>(&aValue));
    case FKind::Timestamp: {
        const FTimestamp& stamp = *std::get_if<FTimestamp>(&aValue);
        return signedLead(stamp.days) << 32 | signedLead(stamp.seconds);
    }
    case FKind::Blob: break;
    }
    return 0;
}

}  // namespace

bool FOrder::bind(const FLayout& aLayout, const std::vector<FSortKey>& aKeys,
                  const std::string& aClassName, std::string& anError) {
    myKeys.clear();
    for (const FSortKey& key : aKeys) {
        const int position = aLayout.fieldIndex(key.attribute);
        if (position < 0) {
            anError = "FILES DRIVER: the class " + aClassName + " has no attribute " +
                      key.attribute + " to sort on";
            return false;
        }
        const FKind kind = aLayout.fields()[position].kind;
        if (kind == FKind::Blob) {
            anError = "FILES DRIVER: " + aClassName + "." + key.attribute +
                      " is a Blob, which can not be sorted on";
            return false;
        }
        myKeys.push_back(Key{static_cast<uint32_t>(position), kind, key.ascending});
    }
    return true;
}

int FOrder::compare(const FObject& aLeft, const FObject& aRight, size_t aFirst) const {
    for (size_t k = aFirst; k < myKeys.size(); ++k) {
        const Key& key = myKeys[k];
        const int result =
            valueOrder(aLeft.values()[key.position], aRight.values()[key.position], key.kind);
        if (result != 0) return key.ascending ? result : -result;
    }
    return 0;
}

void FOrder::noteLeads(std::vector<FCandidate>& aCandidates) const {
    const Key& first = myKeys.front();
    for (FCandidate& candidate : aCandidates) {
        const FValue& value = candidate.record->values()[first.position];
        const uint64_t lead = leadOf(value, first.kind);
        candidate.lead = first.ascending ? lead : ~lead;
        candidate.text = nullptr;
        candidate.nextLead = 0;
        if (first.kind == FKind::String) {
            candidate.text = std::get_if<FText>(&value)->c_str();
            // Past the end of a shorter text the next bytes are zeros.
            const uint64_t next = (lead & 0xFF) != 0 ? textLead(candidate.text + 8) : 0;
            candidate.nextLead = first.ascending ? next : ~next;
        }
    }
}

void FOrder::sort(std::vector<FCandidate>& aCandidates) const {
    if (myKeys.empty()) {
        // A whole table's candidates mostly come in rank (id) order already:
        // one look along them is then all it costs.
        auto byRank = [](const FCandidate& aLeft, const FCandidate& aRight) {
            return aLeft.rank < aRight.rank;
        };
        if (!std::is_sorted(aCandidates.begin(), aCandidates.end(), byRank)) {
            std::sort(aCandidates.begin(), aCandidates.end(), byRank);
        }
        return;
    }
    noteLeads(aCandidates);
    const bool ascending = myKeys.front().ascending;
    const bool more = myKeys.size() > 1;
    std::sort(aCandidates.begin(), aCandidates.end(),
              [this, ascending, more](const FCandidate& aLeft, const FCandidate& aRight) {
                  if (aLeft.lead != aRight.lead) return aLeft.lead < aRight.lead;
                  if (aLeft.text != nullptr) {
                      if (aLeft.nextLead != aRight.nextLead) {
                          return aLeft.nextLead < aRight.nextLead;
                      }
                      // Texts with the same sixteen leading bytes: the
                      // rest decides, unless they ended within those (then
                      // they are equal).
                      const uint64_t next = ascending ? aLeft.nextLead : ~aLeft.nextLead;
                      if ((next & 0xFF) != 0) {
                          const int result = std::strcmp(aLeft.text + 16, aRight.text + 16);
                          if (result != 0) return ascending ? result < 0 : result > 0;
                      }
                  }
                  if (more) {
                      const int result = compare(*aLeft.record, *aRight.record, 1);
                      if (result != 0) return result < 0;
                  }
                  return aLeft.rank < aRight.rank;
              });
}

}  // namespace Kov
