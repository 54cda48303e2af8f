// Base of every data record of the framework: an id, a shallow copy and binary hooks that
// records may override to read or write themselves.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace K7v {

class KNetData {
public:
    KNetData() = default;
    KNetData(const KNetData&) = default;
    KNetData& operator=(const KNetData&) = default;
    virtual ~KNetData() = default;

    // Not used by the game; kept 0.
    virtual int64_t Guid() const { return _guid; }
    virtual void SetGuid(int64_t guid) { _guid = guid; }

    // A field-by-field copy of the most derived record; every concrete record overrides it.
    virtual std::unique_ptr<KNetData> Clone() const { return std::make_unique<KNetData>(*this); }

    virtual void Read(std::istream& /*reader*/) {}
    virtual void Write(std::ostream& /*writer*/) const {}

private:
    int64_t _guid = 0;
};

}  // namespace K7v
