// The engine values of the swapped stream read of script fields: the stream
// form of the records, every value of 2, 4 or 8 bytes swapped. The field
// commands are the stream read's (ScriptFieldStreamCommands.cpp).

#include "Runtime/Mono/ScriptFieldKindCommands.h"
#include "Runtime/Serialize/StreamReadTransfer.h"

void TransferRectOffsetStreamReadSwapped(RectOffsetRecord& offset, StreamReadSwappedTransfer& transfer)
{
    offset.Transfer(transfer);
}

void TransferGUIStyleStreamReadSwapped(GUIStyleRecord& style, StreamReadSwappedTransfer& transfer)
{
    style.Transfer(transfer);
}
