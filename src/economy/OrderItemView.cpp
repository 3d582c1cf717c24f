/*
 * Shows what is left of one ordered product and counts deliveries down in the shared product
 * itself, redrawing after each change.
 */
#include "economy/OrderItemView.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/UiElements.h"

void OrderItemView::Init(const std::shared_ptr<Product>& order) {
    _order = order;
    // Kept as a copy, so Type() has a string to return even without an order.
    type_ = order ? order->type : std::string();
    if (iconImage != nullptr) iconImage->sprite = "OrderIcons/" + type_;
    UpdateView();
}

void OrderItemView::Decrease() {
    if (!_order) return;
    --_order->amount;
    UpdateView();
}

void OrderItemView::UpdateView() {
    const int amount = GetItemCount();
    if (amountText != nullptr) {
        amountText->text = std::to_string(amount);
        // At 0 the number gives way to the done mark.
        amountText->gameObject().SetActive(amount > 0);
    }
    if (doneImage != nullptr) doneImage->SetActive(amount == 0);
}

int OrderItemView::GetItemCount() const {
    return _order ? _order->amount : 0;
}
