// The padlock shown beside a locked setting: the icon theme's
// "object-locked" where there is one, else one drawn here, sharp at every
// scale.
#ifndef ZEPPRTOPTIONS_PADLOCK_ICON_H
#define ZEPPRTOPTIONS_PADLOCK_ICON_H

#include <QIcon>

namespace zepprtoptions {

QIcon PadlockIcon();

}  // namespace zepprtoptions

#endif
