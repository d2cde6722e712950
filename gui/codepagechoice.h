#pragma once

#include <cstdint>

#include "telvo/types.h"

class QWidget;

namespace telvo::gui {

// The user menu's entry: the contact's code page, or the account's default.
constexpr uint16_t kCodepageCommand = 1160;

// Asks, window-modal, for the code page of the contact's texts and keeps the choice.
void chooseContactCodepage(QWidget* parent, ICQSession* session, uint32_t uin);

}  // namespace telvo::gui
