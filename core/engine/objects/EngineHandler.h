// EngineHandler.h: the base of the engine's internal handlers.
//
// Most of the engine's handlers act only on association members; this base
// gives the ten attribute operations empty bodies so that each handler
// states only what it does.
//
// Thread-safety: handlers are used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_ENGINE_HANDLER_H
#define KOV_CORE_ENGINE_ENGINE_HANDLER_H

#include <db/Handler.h>

namespace Kov {

class MemberHandler : public Handler {
public:
    void handleULong(const String&, unsigned long&) override {}
    void handleLong(const String&, long&) override {}
    void handleString(const String&, String&, int) override {}
    void handleInt(const String&, int&) override {}
    void handleUInt(const String&, unsigned int&) override {}
    void handleBool(const String&, bool&) override {}
    void handleFloat(const String&, float&) override {}
    void handleDouble(const String&, double&) override {}
    void handleTimestamp(const String&, Timestamp&) override {}
    void handleBlob(const String&, Blob&) override {}
};

}  // namespace Kov

#endif
