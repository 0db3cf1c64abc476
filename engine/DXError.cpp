/*
 * Turns DirectX result codes into readable fatal errors. A constant table pairs codes with names
 * and ends in a record whose name is null; the lookup walks it from the front, and the report
 * function drops the codes it must ignore, builds one line of text and passes it to FatalErrorf,
 * which never returns. A caller therefore gets control back from a report only when the code was
 * ignored. Nothing is remembered between calls, but reporting depends on
 * EngineGlobals::mApplication being set.
 */
#include "engine/DXError.h"

#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"

namespace {

// A DirectDraw result is an HRESULT: the failure bit, facility 0x876 and the small code in the low
// 16 bits. Code 450 is 0x1C2, so it becomes 0x887601C2, the value of kDDErr_SurfaceLost.
constexpr uint32_t DirectDrawCode(uint32_t code) { return 0x88760000u | code; }
// The same layout with facility 0x878: code 150 is 0x96 and becomes 0x88780096. Small codes such
// as 10 and 130 occur in both families, and only the facility keeps them apart.
constexpr uint32_t DirectSoundCode(uint32_t code) { return 0x88780000u | code; }

// General COM codes. The first four stand in the table twice, under a DDERR and a DSERR name.
constexpr uint32_t kCom_Fail = 0x80004005u;
constexpr uint32_t kCom_InvalidArg = 0x80070057u;
constexpr uint32_t kCom_OutOfMemory = 0x8007000Eu;
constexpr uint32_t kCom_NotImpl = 0x80004001u;
constexpr uint32_t kCom_NoAggregation = 0x80040110u;
constexpr uint32_t kCom_NoInterface = 0x80004002u;

// The severity bit of an HRESULT: set for failures, clear for S_OK, S_FALSE and other success
// codes.
constexpr uint32_t kFailureBit = 0x80000000u;

}  // namespace

// The DirectDraw records come before the DirectSound ones, and this order decides the name of a
// shared code. kDXErrorCount fixes the size (89 DirectDraw records, 13 DirectSound ones and the
// interface record), so a new record needs the count raised as well. The last record must keep its
// null name, because the search has no other end.
const DXErrorRecord DXErrorTable[kDXErrorCount + 1] = {
    {DirectDrawCode(5), "DDERR_ALREADYINITIALIZED"},
    {DirectDrawCode(10), "DDERR_CANNOTATTACHSURFACE"},
    {DirectDrawCode(20), "DDERR_CANNOTDETACHSURFACE"},
    {DirectDrawCode(40), "DDERR_CURRENTLYNOTAVAIL"},
    {DirectDrawCode(55), "DDERR_EXCEPTION"},
    {kCom_Fail, "DDERR_GENERIC"},
    {DirectDrawCode(90), "DDERR_HEIGHTALIGN"},
    {DirectDrawCode(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {DirectDrawCode(100), "DDERR_INVALIDCAPS"},
    {DirectDrawCode(110), "DDERR_INVALIDCLIPLIST"},
    {DirectDrawCode(120), "DDERR_INVALIDMODE"},
    {DirectDrawCode(130), "DDERR_INVALIDOBJECT"},
    {kCom_InvalidArg, "DDERR_INVALIDPARAMS"},
    {DirectDrawCode(145), "DDERR_INVALIDPIXELFORMAT"},
    {DirectDrawCode(150), "DDERR_INVALIDRECT"},
    {DirectDrawCode(160), "DDERR_LOCKEDSURFACES"},
    {DirectDrawCode(170), "DDERR_NO3D"},
    {DirectDrawCode(180), "DDERR_NOALPHAHW"},
    {DirectDrawCode(205), "DDERR_NOCLIPLIST"},
    {DirectDrawCode(210), "DDERR_NOCOLORCONVHW"},
    {DirectDrawCode(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {DirectDrawCode(215), "DDERR_NOCOLORKEY"},
    {DirectDrawCode(220), "DDERR_NOCOLORKEYHW"},
    {DirectDrawCode(225), "DDERR_NOEXCLUSIVEMODE"},
    {DirectDrawCode(230), "DDERR_NOFLIPHW"},
    {DirectDrawCode(240), "DDERR_NOGDI"},
    {DirectDrawCode(250), "DDERR_NOMIRRORHW"},
    {DirectDrawCode(255), "DDERR_NOTFOUND"},
    {DirectDrawCode(260), "DDERR_NOOVERLAYHW"},
    {DirectDrawCode(280), "DDERR_NORASTEROPHW"},
    {DirectDrawCode(290), "DDERR_NOROTATIONHW"},
    {DirectDrawCode(310), "DDERR_NOSTRETCHHW"},
    {DirectDrawCode(316), "DDERR_NOT4BITCOLOR"},
    {DirectDrawCode(317), "DDERR_NOT4BITCOLORINDEX"},
    {DirectDrawCode(320), "DDERR_NOT8BITCOLOR"},
    {DirectDrawCode(330), "DDERR_NOTEXTUREHW"},
    {DirectDrawCode(335), "DDERR_NOVSYNCHW"},
    {DirectDrawCode(340), "DDERR_NOZBUFFERHW"},
    {DirectDrawCode(350), "DDERR_NOZOVERLAYHW"},
    {DirectDrawCode(360), "DDERR_OUTOFCAPS"},
    {kCom_OutOfMemory, "DDERR_OUTOFMEMORY"},
    {DirectDrawCode(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DirectDrawCode(382), "DDERR_OVERLAYCANTCLIP"},
    {DirectDrawCode(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {DirectDrawCode(387), "DDERR_PALETTEBUSY"},
    {DirectDrawCode(400), "DDERR_COLORKEYNOTSET"},
    {DirectDrawCode(410), "DDERR_SURFACEALREADYATTACHED"},
    {DirectDrawCode(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {DirectDrawCode(430), "DDERR_SURFACEBUSY"},
    {DirectDrawCode(440), "DDERR_SURFACEISOBSCURED"},
    {DirectDrawCode(450), "DDERR_SURFACELOST"},
    {DirectDrawCode(460), "DDERR_SURFACENOTATTACHED"},
    {DirectDrawCode(470), "DDERR_TOOBIGHEIGHT"},
    {DirectDrawCode(480), "DDERR_TOOBIGSIZE"},
    {DirectDrawCode(490), "DDERR_TOOBIGWIDTH"},
    {kCom_NotImpl, "DDERR_UNSUPPORTED"},
    {DirectDrawCode(510), "DDERR_UNSUPPORTEDFORMAT"},
    {DirectDrawCode(520), "DDERR_UNSUPPORTEDMASK"},
    {DirectDrawCode(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {DirectDrawCode(540), "DDERR_WASSTILLDRAWING"},
    {DirectDrawCode(560), "DDERR_XALIGN"},
    {DirectDrawCode(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DirectDrawCode(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {DirectDrawCode(563), "DDERR_NODIRECTDRAWHW"},
    {DirectDrawCode(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DirectDrawCode(565), "DDERR_NOEMULATION"},
    {DirectDrawCode(566), "DDERR_REGIONTOOSMALL"},
    {DirectDrawCode(567), "DDERR_CLIPPERISUSINGHWND"},
    {DirectDrawCode(568), "DDERR_NOCLIPPERATTACHED"},
    {DirectDrawCode(569), "DDERR_NOHWND"},
    {DirectDrawCode(570), "DDERR_HWNDSUBCLASSED"},
    {DirectDrawCode(571), "DDERR_HWNDALREADYSET"},
    {DirectDrawCode(572), "DDERR_NOPALETTEATTACHED"},
    {DirectDrawCode(573), "DDERR_NOPALETTEHW"},
    {DirectDrawCode(574), "DDERR_BLTFASTCANTCLIP"},
    {DirectDrawCode(575), "DDERR_NOBLTHW"},
    {DirectDrawCode(576), "DDERR_NODDROPSHW"},
    {DirectDrawCode(577), "DDERR_OVERLAYNOTVISIBLE"},
    {DirectDrawCode(578), "DDERR_NOOVERLAYDEST"},
    {DirectDrawCode(579), "DDERR_INVALIDPOSITION"},
    {DirectDrawCode(580), "DDERR_NOTAOVERLAYSURFACE"},
    {DirectDrawCode(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {DirectDrawCode(582), "DDERR_NOTFLIPPABLE"},
    {DirectDrawCode(583), "DDERR_CANTDUPLICATE"},
    {DirectDrawCode(584), "DDERR_NOTLOCKED"},
    {DirectDrawCode(585), "DDERR_CANTCREATEDC"},
    {DirectDrawCode(586), "DDERR_NODC"},
    {DirectDrawCode(587), "DDERR_WRONGMODE"},
    {DirectDrawCode(588), "DDERR_IMPLICITLYCREATED"},
    {DirectSoundCode(10), "DSERR_ALLOCATED"},
    {DirectSoundCode(130), "DSERR_ALREADYINITIALIZED"},
    {DirectSoundCode(100), "DSERR_BADFORMAT"},
    {DirectSoundCode(150), "DSERR_BUFFERLOST"},
    {DirectSoundCode(30), "DSERR_CONTROLUNAVAIL"},
    {kCom_Fail, "DSERR_GENERIC"},
    {DirectSoundCode(50), "DSERR_INVALIDCALL"},
    {kCom_InvalidArg, "DSERR_INVALIDPARAM"},
    {kCom_NoAggregation, "DSERR_NOAGGREGATION"},
    {DirectSoundCode(120), "DSERR_NODRIVER"},
    {kCom_OutOfMemory, "DSERR_OUTOFMEMORY"},
    {DirectSoundCode(70), "DSERR_PRIOLEVELNEEDED"},
    {kCom_NotImpl, "DSERR_UNSUPPORTED"},
    {kCom_NoInterface, "This program requires DirectX 6.1 or higher"},
    {0, nullptr},
};

const char* FindDXErrorName(uint32_t code)
{
    // The loop ends on a null name, not on the count, so a nameless record in the middle would
    // hide those after it.
    for (const DXErrorRecord* record = DXErrorTable; record->mName; ++record) {
        // The first match wins: 0x80004005 is answered with DDERR_GENERIC even when a sound call
        // returned it.
        if (record->mCode == code)
            return record->mName;
    }
    // Code 0 also ends here, since the terminator's code is never compared.
    return nullptr;
}

void ReportDXError(uint32_t code, const char* file, int line)
{
    // Success codes (high bit clear) such as "already locked" answers are not errors: reporting
    // them would end the program on a call that worked.
    if (!(code & kFailureBit) || code == kDDErr_SurfaceLost || !EngineGlobals::mApplication)
        return;
    // A stack buffer, so that even an out-of-memory code is formatted here without allocating;
    // snprintf cuts a longer text and still terminates it.
    char text[kDXErrorTextSize];
    const char* name = FindDXErrorName(code);
    // Name and file are each optional, which gives four forms. 0x887601AE (code 430) with a null
    // file reads "DirectX error DDERR_SURFACEBUSY"; a code missing from the table, such as
    // 0x88760001, reads "DirectX error 88760001".
    if (name && file)
        std::snprintf(text, sizeof text, "DirectX error %s, file=%s, line=%d", name, file, line);
    else if (name)
        std::snprintf(text, sizeof text, "DirectX error %s", name);
    else if (file)
        std::snprintf(text, sizeof text, "DirectX error %x, file=%s, line=%d", code, file, line);
    else
        std::snprintf(text, sizeof text, "DirectX error %x", code);
    // The finished text goes in as an argument, so a percent sign in a file name is not taken as a
    // format.
    FatalErrorf("%s", text);
}
