#pragma once

#include <memory>
#include <string>

#include "core/ClientData.h"
#include "platform/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

// One entry of an order panel: the item's icon, how many are still wanted, and a done mark once
// none are. It shares its product with the client's order, so counting the entry down counts
// the order down.
class OrderItemView : public platform::Component {
public:
    platform::Text* amountText = nullptr;
    platform::Image* iconImage = nullptr;
    platform::GameObject* doneImage = nullptr;

    // The product's item type; empty until Init.
    const std::string& Type() const { return type_; }

    void Init(const std::shared_ptr<Product>& order);
    // One item delivered.
    void Decrease();
    void UpdateView();
    // 0 before Init.
    int GetItemCount() const;

private:
    std::shared_ptr<Product> _order;
    std::string type_;
};
