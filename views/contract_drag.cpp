// The drag answers every contract drop target shares.
#include "views/contract_drag.h"

FORMATETC ContractDragFormat() {
    return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

HRESULT ContractDragEnter(IDataObject* data, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    FORMATETC format = ContractDragFormat();
    if (!data || data->QueryGetData(&format) != S_OK) return E_INVALIDARG;
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT ContractDragOver(const DWORD* effect) {
    return effect && *effect != DROPEFFECT_NONE ? S_OK : E_INVALIDARG;
}
