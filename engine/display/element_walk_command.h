#pragma once
// The element walk (command 8146): the visible elements one by one, newest first, each
// highlighted with the question whether to delete it. The user deletes it, walks on backwards
// or turns to walk forwards; at either end of the list the walk turns round by itself.

namespace display {

class ObjectSnapHost;

void SearchNextElement(ObjectSnapHost& host);

} // namespace display
