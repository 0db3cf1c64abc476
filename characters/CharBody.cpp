#include "characters/CharBody.h"

CharBody::CharBody(Char* owner) : mOwner(owner) {}

CharBody::~CharBody() = default;

void CharBody::LoadAnimTable() {}
void CharBody::FindLegBones() {}
void CharBody::ServerUpdate(float) {}
void CharBody::Update(float) {}

int CharBody::PlayAnim(const char*, NotifyProperty*, float) { return 0; }
int CharBody::PlayAnimDir(const char*, float, int) { return 0; }
int CharBody::IsLowerIdle() const { return 1; }
int CharBody::GetLowerAnim() const { return -1; }

void CharBody::PostToLower(int) {}
void CharBody::PostToUpper(int) {}
void CharBody::CancelLower() {}
void CharBody::CancelUpper() {}

void CharBody::PlayDialog(int, int, int, NotifyProperty*) {}
void CharBody::StopDialog() {}
void CharBody::SetSpineFlag(int) {}
void CharBody::SetRecoil(float) {}
int CharBody::CanTorsoTurn() const { return 1; }
void CharBody::OnAnimEvent(const char*) {}
