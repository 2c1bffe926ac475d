#pragma once

class NetworkingServices;

// The legacy networking module: its page answers the bit-stream members of
// NetworkingServices through the state packer; the manager's members keep their
// defaults until the manager is built.
void RegisterNetworkModule();
void RemoveNetworkModule();
NetworkingServices& GetNetworkPage();
