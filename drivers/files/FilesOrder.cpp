// FilesOrder.cpp: comparing stored records by a selection's sort orders.
#include <drivers/files/FilesOrder.h>

#include <algorithm>
#include <cmath>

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

int FOrder::compare(const FObject& aLeft, const FObject& aRight) const {
    for (const Key& key : myKeys) {
        const int result =
            valueOrder(aLeft.values()[key.position], aRight.values()[key.position], key.kind);
        if (result != 0) return key.ascending ? result : -result;
    }
    return 0;
}

void FOrder::sort(std::vector<FCandidate>& aCandidates) const {
    std::sort(aCandidates.begin(), aCandidates.end(),
              [this](const FCandidate& aLeft, const FCandidate& aRight) {
                  if (!myKeys.empty()) {
                      const int result = compare(*aLeft.record, *aRight.record);
                      if (result != 0) return result < 0;
                  }
                  return aLeft.rank < aRight.rank;
              });
}

}  // namespace Kov
