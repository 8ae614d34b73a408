// The opening and the close that getRegString, setReg, setRegDWord and delReg
// share around their use of theRegKey.
#pragma once

#include <jni.h>

#include "bridge/borrowed_utf.h"
#include "bridge/jni_call.h"
#include "platform/lock.h"
#include "platform/win.h"
#include "registry/root_key.h"
#include "registry/the_reg_key.h"

namespace registry {

// Holds theRegKey's lock for the whole call, borrows the root's name and then
// the key's path, and runs `body(parent, path)` with the root key those name
// (not when the name matches no root or a borrow was refused). Then it gives
// back the root's name and the path, in that order, whatever the body did:
// what the body borrows once its key is open goes back inside it, before
// them (bridge::release_in_order says why the order is each method's own).
template <typename Body>
void with_root_key(bridge::JniCall& call, jstring root, jstring subKey, Body body) {
  platform::LockHold hold(the_reg_key_lock);
  bridge::BorrowedUtf rootName(call, root);
  bridge::BorrowedUtf path(call, subKey);
  HKEY parent = root_key_for(call, rootName);
  if (parent) body(parent, path.c_str());
  bridge::release_in_order(rootName, path);
}

}  // namespace registry
