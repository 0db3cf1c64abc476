/*
 * Spawns, finds, messages and walks a server's entities, with a smaller cursor for the client's.
 * The creators turn "key=value" texts into a ParamList and meet in SpawnFromList, which spawns and
 * then calls PostSpawn. FireTargets cuts an expression into items and passes them through FireItem
 * to SendToNamed, which searches the server's list by name. The iterators keep their position in
 * the inherited mValue, so successive calls on one iterator continue from the last entity reached.
 */
#include "game/EntityServices.h"

#include <cstdarg>
#include <cstring>

#include "engine/PtrArray.h"
#include "engine/TextUtils.h"
#include "entities/Actor.h"
#include "game/DebugTrace.h"
#include "game/tables/ParamList.h"
#include "objects/EntityList.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"

namespace {

// Appends the "key=value" text to the list as CreateEntity reads it.
void AppendParam(ParamList& list, const char* text, const char* caller)
{
    // The check covers the same 299 characters that the copy below keeps, so a text that passes
    // still has its "=" after cutting and strchr finds it.
    if (!IsEntityParamText(text))
        ParamError(kInvalidEntityParamsText, caller);
    char copy[kMaxEntityParamChars + 1];
    StrCopyN(copy, text, sizeof copy);
    // The first "=" splits the pair: "target=a=b" gives the key "target" and the value "a=b".
    char* equals = std::strchr(copy, '=');
    *equals = 0;
    TrimTrailingSpaces(copy);
    list.Add(copy, SkipSpaces(equals + 1));
}

// The further arguments of the variadic creators end at a null or empty text.
bool EndsArguments(const char* text)
{
    return !text || !*SkipSpaces(text);
}

// Spawns the list on the server and runs the new entity's PostSpawn; null when the spawn fails.
GameEntity* SpawnFromList(Server& server, ParamList& list)
{
    EntityRecord* record = server.SpawnEntity(0, 0, list);
    if (!record || !record->mEntity)
        return nullptr;
    record->mEntity->PostSpawn();
    return record->mEntity;
}

// Sends the command text as message 65001 to every server entity named `name`; answers how many
// entities were addressed. `commands` is "trigger" for none, else comma-separated parts, each
// trimmed and sent on its own, empty ones skipped.
int SendToNamed(const char* name, const char* commands)
{
    Server* server = GetServer();
    if (!server)
        return 0;
    int addressed = 0;
    // Commands may create entities, so the count is read anew each time.
    for (int i = 0; i < server->mAllEntities.GetCount(); ++i) {
        EntityRecord* record = server->mAllEntities.GetAt(i);
        if (!record || !record->mEntity || !StrEqualNoCase(record->mName, name))
            continue;
        // Counted before the commands are split, so an entity counts once whether it gets two
        // commands or, for a text such as ",", none.
        ++addressed;
        char parts[kMaxTargetChars + 1];
        // The split below writes zeros over the commas, so each matching entity needs a fresh copy
        // of the whole command list.
        StrCopyN(parts, commands, sizeof parts);
        for (char* part = parts; part;) {
            char* comma = std::strchr(part, ',');
            if (comma)
                *comma = 0;
            TrimTrailingSpaces(part);
            char* text = SkipSpaces(part);
            if (*text)
                record->mEntity->HandleMessage(kEntityMsg_Command, text, int(std::strlen(text)));
            part = comma ? comma + 1 : nullptr;
        }
    }
    return addressed;
}

// The scanner state of one item of a target expression; -1 marks a position not reached.
struct TargetItem {
    int nameStart = -1;
    int nameEnd = -1;
    int commandStart = -1;
    int commandEnd = -1;
    bool inParens = false;
};

// Ends the item at position `end` of `text` and fires it; answers the entities it reached.
int FireItem(const char* text, TargetItem& item, int end)
{
    // An item without a name, as between the commas of "a,,b", fires nothing.
    if (item.nameStart < 0)
        return 0;
    if (item.nameEnd < 0)
        item.nameEnd = end;
    if (item.commandStart >= 0 && item.commandEnd < 0)
        item.commandEnd = end;
    char name[kMaxTargetChars + 1];
    StrCopyN(name, text + item.nameStart, item.nameEnd - item.nameStart + 1);
    char commands[kMaxTargetChars + 1] = {};
    if (item.commandStart >= 0)
        StrCopyN(commands, text + item.commandStart, item.commandEnd - item.commandStart + 1);
    // "door", "door=" and "door=()" all leave the command text empty and so send "trigger".
    return SendToNamed(name, *SkipSpaces(commands) ? commands : "trigger");
}

bool NameMatches(const EntityRecord* record, const char* name)
{
    // A null name compares as empty text, so it matches entities whose name is empty.
    return StrEqualNoCase(record->mName, name ? name : "") != 0;
}

// The search behind both FindEntity functions. The filter runs only on records that have an
// entity, so it may use mEntity unchecked.
template <class Filter>
GameEntity* FindFirst(Filter filter)
{
    Server* server = GetServer();
    if (!server)
        return nullptr;
    const EntityList& list = server->mAllEntities;
    for (int i = 0; i < list.GetCount(); ++i) {
        EntityRecord* record = list.GetAt(i);
        if (record && record->mEntity && filter(record))
            return record->mEntity;
    }
    return nullptr;
}

}  // namespace

// An "=" at index 298 counts, one at index 299 does not, because AppendParam's copy would lose it.
// Null gives false.
bool IsEntityParamText(const char* text)
{
    for (int i = 0; text && text[i] && i < kMaxEntityParamChars; ++i)
        if (text[i] == '=')
            return true;
    return false;
}

GameEntity* CreateEntityOn(Server& server, const char* className, const char* const* params, int count)
{
    ParamList list;
    if (className)
        list.Add("classname", className);
    // A null entry becomes empty text, which has no "=" and is therefore refused by AppendParam.
    for (int i = 0; i < count; ++i)
        AppendParam(list, params[i] ? params[i] : "", "CreateEntity");
    GameEntity* entity = SpawnFromList(server, list);
    if (!entity)
        DebugTrace(kEntityNotFoundText, className ? className : "(null)");
    return entity;
}

GameEntity* CreateEntity(const char* className, const char* const* params, int count)
{
    Server* server = GetServer();
    if (!server) {
        DebugTrace(kEntityNotFoundText, className ? className : "(null)");
        return nullptr;
    }
    return CreateEntityOn(*server, className, params, count);
}

GameEntity* CreateEntityArgs(const char* className, ...)
{
    const char* params[kMaxEntityArgs];
    int count = 0;
    va_list args;
    va_start(args, className);
    // The count is tested before va_arg, so after 100 texts no further argument is read. With
    // fewer, the call must end in a null pointer or a blank text, or va_arg would read past the
    // arguments passed.
    while (count < kMaxEntityArgs) {
        const char* text = va_arg(args, const char*);
        if (EndsArguments(text))
            break;
        params[count++] = text;
    }
    va_end(args);
    return CreateEntity(className, params, count);
}

GameEntity* CreateTemplateEntity(const char* templateName, const char* fileName, ...)
{
    Server* server = GetServer();
    if (!server)
        return nullptr;
    ParamList list;
    auto* table = gGameApp ? static_cast<EntDataTable*>(
                                 gGameApp->mDataTables.Get(EntDataTable::kClassName, fileName))
                           : nullptr;
    const EntTemplateEntry* entry = table ? table->Lookup(templateName) : nullptr;
    if (entry) {
        // The template's pairs go in ahead of the caller's texts because the first value of a key
        // stays: with "size=5" in the template, a caller's "size=8" has no effect.
        list.Add("classname", entry->className.Text());
        for (const EntParam& pair : entry->params)
            list.Add(pair.key.Text(), pair.value.Text());
    }
    va_list args;
    va_start(args, fileName);
    // Each text is appended as it is read, so the limit of 100 in CreateEntityArgs does not apply
    // and the terminator is required for any number of texts.
    for (const char* text = va_arg(args, const char*); !EndsArguments(text);
         text = va_arg(args, const char*))
        AppendParam(list, text, "CreateTemplateEntity");
    va_end(args);
    GameEntity* entity = SpawnFromList(*server, list);
    if (!entity)
        ParamError("Template entity %s(%s) not found", templateName ? templateName : "",
                   fileName ? fileName : "");
    return entity;
}

// Scans a copy character by character, noting where name and command begin and end, and fires the
// item at each comma outside parentheses and at the end of the text. In "door=(open,lock),lamp"
// the name spans 0 to 4 and the command 6 to 15. The comma at 10 is inside the parentheses, so the
// one at 16 fires "open" and "lock" at door; the end then fires "trigger" at lamp.
int FireTargets(const char* expression)
{
    char text[kMaxTargetChars + 1];
    StrCopyN(text, expression, sizeof text);
    TargetItem item;
    int reached = 0;
    for (int i = 0;; ++i) {
        const char c = text[i];
        if (c == 0 || (c == ',' && !item.inParens)) {
            reached += FireItem(text, item, i);
            if (c == 0)
                return reached;
            item = TargetItem{};
            continue;
        }
        switch (c) {
        case ' ':
            // The first blank after the name ends it, and the first after an unparenthesized
            // command ends that. Leading blanks match neither test, and in "door open now" the
            // last word is ignored.
            if (item.nameStart >= 0 && item.nameEnd < 0)
                item.nameEnd = i;
            else if (item.commandStart >= 0 && item.commandEnd < 0 && !item.inParens)
                item.commandEnd = i;
            break;
        case '=':
            if (item.nameStart >= 0 && item.nameEnd < 0)
                item.nameEnd = i;
            break;
        case '(':
            if (item.nameStart >= 0 && item.commandStart < 0)
                item.inParens = true;
            break;
        case ')':
            item.inParens = false;
            if (item.commandStart >= 0 && item.commandEnd < 0)
                item.commandEnd = i;
            break;
        default:
            if (item.nameStart < 0)
                item.nameStart = i;
            else if (item.nameEnd >= 0 && item.commandStart < 0)
                item.commandStart = i;
            break;
        }
    }
}

GameEntity* FindEntity(const char* className, const char* name)
{
    return FindFirst([&](EntityRecord* record) {
        return NameMatches(record, name) && (!className || record->mEntity->IsKindOf(className));
    });
}

GameEntity* FindEntityOfClassId(uint32_t classId, const char* name)
{
    return FindFirst([&](EntityRecord* record) {
        return NameMatches(record, name) && (classId == 0 || record->mEntity->IsKindOfId(classId));
    });
}

EntityIterator::EntityIterator() : EntityHandleProperty(0, 0)
{
    mValue.Set(0, 0);
}

// The Next methods, those of the derived iterators included, move this one cursor, so a Reset
// restarts them together.
void EntityIterator::Reset()
{
    mValue.Set(0, 0);
}

GameEntity* EntityIterator::Next()
{
    return mValue.NextServerEntity();
}

GameEntity* EntityIterator::NextOfClass(const char* className)
{
    // Entities the filter rejects are passed over: a later call, even for another class, goes on
    // behind the one returned here.
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOf(className))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextOfClassId(uint32_t classId)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOfId(classId))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextNamed(const char* name)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (StrEqualNoCase(entity->GetName(), name ? name : ""))
            return entity;
    return nullptr;
}

GameEntity* EntityIterator::NextOfClassNamed(const char* className, const char* name)
{
    while (GameEntity* entity = mValue.NextServerEntity())
        if (entity->IsKindOf(className) && StrEqualNoCase(entity->GetName(), name ? name : ""))
            return entity;
    return nullptr;
}

ClientEntityIterator::ClientEntityIterator() : EntityHandleProperty(0, 0)
{
    mValue.Set(0, 0);
}

GameEntity* ClientEntityIterator::NextOfClass(const char* className)
{
    while (GameEntity* entity = mValue.NextClientEntity())
        if (entity->IsKindOf(className))
            return entity;
    return nullptr;
}

GameEntity* ClientEntityIterator::NextActor()
{
    while (GameEntity* entity = mValue.NextClientEntity())
        if (entity->IsKindOfId(Client::kClassId_Actor))
            return entity;
    return nullptr;
}

CollidingActorIterator::CollidingActorIterator(actor* viewer) : mViewer(viewer) {}

actor* CollidingActorIterator::NextCollidingActor()
{
    while (GameEntity* entity = mValue.NextServerEntity()) {
        actor* other = AsActor(entity);
        // With a null viewer every entity is skipped, so the walk ends in null and TestCollision
        // is not called through a null pointer.
        if (!other || other == mViewer || !other->mCollideActors.Get() || !mViewer)
            continue;
        float sqDist = kTraceNoHit;
        Vector3 contact;
        if (mViewer->TestCollision(other, &sqDist, &contact))
            return other;
    }
    return nullptr;
}

SightIterator::SightIterator(const Vector3& eye, GameEntity* viewer, uint32_t mask)
    : mViewer(viewer), mMask(mask)
{
    mEye.Set(eye);
}

actor* SightIterator::NextActorInSight()
{
    while (GameEntity* entity = mValue.NextServerEntity()) {
        actor* other = AsActor(entity);
        if (!other || other == mViewer)
            continue;
        const TraceResult seen = WorldTrace(mEye.Get(), other->mPos.Get(), mViewer, mMask, 0);
        // The trace ends at the actor's own position, so hitting that actor counts as seen; a hit
        // on something else blocks the view and the search goes on.
        if (seen.mDistance == kTraceNoHit || seen.mHitEntity == other)
            return other;
    }
    return nullptr;
}

// Squaring the radius once spares a square root per actor: radius 5 gives 25, and an actor at
// offset (3, 4, 0) has 9 + 16 = 25 and is still inside.
SphereIterator::SphereIterator(const Vector3& centre, float radius) : mRadiusSquared(radius * radius)
{
    mCentre.Set(centre);
}

actor* SphereIterator::NextActorInRadius()
{
    while (GameEntity* entity = mValue.NextServerEntity()) {
        actor* other = AsActor(entity);
        if (!other)
            continue;
        Vector3 d;
        other->mPos.Get().Sub(d, mCentre.Get());
        if (d.LengthSquared() <= mRadiusSquared)
            return other;
    }
    return nullptr;
}

uint32_t PtrArrayRef::GetWord(int i, int word) const
{
    // The array and the index are checked before GetAt reads the slot. The caller cannot tell this
    // 0 from a stored 0.
    if (!mArray || i < 0 || i >= mArray->GetCount() || !mArray->GetAt(i))
        return 0;
    uint32_t value = 0;
    // Word 1 reads bytes 4 to 7, so GetSecondWord needs records of at least 8 bytes. Copying the
    // bytes puts no demand on the record's type or alignment.
    std::memcpy(&value, static_cast<const char*>(mArray->GetAt(i)) + word * sizeof value, sizeof value);
    return value;
}
