// The main frame's menus built at run time: the block items of "板块" and the items of its block tree, the web
// menus and the trading programs' items of "交易".
#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "commands/dynamic_menus.h"
#include "trading/trade_area.h"
#include "mainframe/tmframe.h"
#include "marketdata/user_market_tree.h"
#include "vcl/menus.h"

namespace {

// The tree node an item of the block tree stands for; null when the tree no longer holds it (a reloaded tree
// frees its nodes while the menu keeps their addresses).
CUserMarketBaseNode* TreeNodeOf(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || !item->Tag) return nullptr;
    auto* node = reinterpret_cast<CUserMarketBaseNode*>(item->Tag);
    const auto& nodes = CUserMarketMgr::Instance()->Nodes();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end() ? node : nullptr;
}

// The number of a web menu (1..6), or 0 for any other item.
int WebMenuNumber(const TMFrame& frame, const TMenuItem* menu) {
    const TMenuItem* const web[kWebMenus] = {frame.N92, frame.N91, frame.N90, frame.N50, frame.N93, frame.N25};
    for (int i = 0; i < kWebMenus; ++i)
        if (menu && menu == web[i]) return i + 1;
    return 0;
}

}  // namespace

void TMFrame::NClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item && Command) Command->ShowMenuBlock(int(item->Tag));
}

void TMFrame::OnBlockTreeClick(TObject* Sender) {
    CUserMarketBaseNode* node = TreeNodeOf(Sender);
    if (!node || !Command) return;
    if (auto* contract = dynamic_cast<CUserMarketStockNode*>(node))
        Command->ShowTreeContract(contract->GetStkPtr());
    else
        Command->ShowMenuBlock(node->blockId);
}

void TMFrame::BuildWebMenu(TMenuItem* menu, int number) {
    if (!menu || WebMenuNumber(*this, menu) != number) return;
    int tag = 0;
    for (const WebEntry& entry : ReadWebMenu(number)) {
        auto* item = new TMenuItem(this);
        item->Caption = entry.caption.c_str();
        item->Tag = tag++;
        item->OnClick = [this](TObject* sender) { WebClick(sender); };
        menu->Add(item);
    }
}

void TMFrame::WebClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    const int number = item ? WebMenuNumber(*this, item->Parent) : 0;
    if (number == 0) return;
    const std::string address = WebAddress(number, int(item->Tag));
    if (!address.empty()) OpenWebAddress(GetHandle(), address);
}

void TMFrame::BuildTradingProgramMenu() {
    while (MenuItem142->Count > 2) {
        TMenuItem* item = MenuItem142->Items[MenuItem142->Count - 1];
        MenuItem142->Remove(item);
        delete item;
    }
    for (const TradingProgramItem& program : ReadTradingPrograms(Trade && Trade->Bound())) {
        auto* item = new TMenuItem(this);
        item->Caption = program.caption.c_str();
        item->Tag = program.tag;
        item->OnClick = [this](TObject* sender) { MenuItem142Click(sender); };
        MenuItem142->Add(item);
    }
}

void TMFrame::MenuItem142Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    StartTradingProgram(HandleAllocated() ? GetHandle() : nullptr, item ? int(item->Tag) - 1 : 0);
}
