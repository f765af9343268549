#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrun {

/// Debian's MQTT broker on a loopback port of its own, with nothing kept on disk: a peer to hold our
/// chat's fan-out against.
class MqttBroker {
public:
    MqttBroker();
    ~MqttBroker();
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    bool IsRunning() const { return pid > 0 && port > 0; }
    int Port() const { return port; }

private:
    std::string folder;
    pid_t pid = -1;
    int port = 0;
};

/// MQTT 3.1.1 by hand over one blocking TCP connection, at quality 0: enough to subscribe and publish.
class MqttClient {
public:
    MqttClient(int port, const std::string& id);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    bool IsOpen() const { return isOpen; }
    /// Waits for the broker's acknowledgement.
    bool Subscribe(std::string_view topic);
    bool Publish(std::string_view topic, std::string_view payload);
    /// The payload of the next message published to us; nothing once the connection has ended.
    std::optional<std::string> Receive();

private:
    bool Write(std::string_view bytes);
    bool ReadExactly(char* into, std::size_t size);
    /// The next packet's first byte and its body.
    std::optional<std::pair<unsigned char, std::string>> ReadPacket();

    int socket = -1;
    bool isOpen = false;
};

}  // namespace kestrun
