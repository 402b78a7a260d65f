#pragma once
// The melody-maker menu: instruments, purchases, the choice and the game starts.
#include "platform/object.h"

namespace tf {

class NotaOlusturmaliMenuController : public ComponentOf<NotaOlusturmaliMenuController> {
public:
    inline static int selectedValue = 0;
};

}  // namespace tf
