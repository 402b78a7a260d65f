/*
 * Works out which address a request really came from when proxies stand in between. The
 * constructor parses the configured blocks into IPv4 and IPv6 lists, trusts() tests one address
 * against them, and clientAddress() walks the forwarded entries from the nearest hop outwards for
 * as long as trusts() agrees. Addresses are unmapped before they are compared, so an IPv4 proxy
 * matches its block on an IPv6 socket as well.
 */
#include "http/trusted_proxies.h"

#include <stdexcept>

namespace tf::server {

namespace ip = boost::asio::ip;

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One X-Forwarded-For entry: an address, an IPv6 address in brackets, either with a port.
bool readAddress(std::string_view s, ip::address& out) {
    s = trimmed(s);
    // In brackets, what follows the ']' is dropped: "[::1]:443" gives "::1". Without them just a
    // single colon marks a port, since a bare IPv6 address has at least two.
    if (!s.empty() && s.front() == '[') {
        auto close = s.find(']');
        if (close == std::string_view::npos) return false;
        s = s.substr(1, close - 1);
    } else if (auto colon = s.find(':');
               colon != std::string_view::npos && s.find(':', colon + 1) == s.npos) {
        s = s.substr(0, colon);  // "1.2.3.4:5678"
    }
    boost::system::error_code ec;
    out = unmapped(ip::make_address(std::string(s), ec));
    return !ec;
}

}  // namespace

ip::address unmapped(const ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, a.to_v6());
    return a;
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& blocks) {
    for (const std::string& block : blocks) {
        boost::system::error_code ec;
        const std::string text(trimmed(block));
        if (text.find('/') == std::string::npos) {
            ip::address a = ip::make_address(text, ec);
            if (!ec && a.is_v4()) v4_.push_back(ip::make_network_v4(a.to_v4(), 32));
            if (!ec && a.is_v6()) v6_.push_back(ip::make_network_v6(a.to_v6(), 128));
        } else if (text.find(':') == std::string::npos) {
            auto n = ip::make_network_v4(text, ec);
            if (!ec) v4_.push_back(n.canonical());
        } else {
            auto n = ip::make_network_v6(text, ec);
            if (!ec) v6_.push_back(n.canonical());
        }
        if (ec)
            throw std::invalid_argument("cannot read the trusted proxy '" + block +
                                        "' (use a CIDR block or an address)");
    }
}

bool TrustedProxies::trusts(const ip::address& address) const {
    const ip::address a = unmapped(address);
    if (a.is_v4()) {
        for (const auto& n : v4_)
            if (ip::make_network_v4(a.to_v4(), n.prefix_length()).canonical() == n) return true;
    } else {
        for (const auto& n : v6_)
            if (ip::make_network_v6(a.to_v6(), n.prefix_length()).canonical() == n) return true;
    }
    return false;
}

std::string TrustedProxies::clientAddress(const ip::address& peer,
                                          const std::vector<std::string_view>& forwardedFor) const {
    ip::address client = unmapped(peer);
    // A peer that is not trusted is the client itself, and its header is not read.
    if (!trusts(client)) return client.to_string();
    // Right to left over every entry of every header, the last header's last entry first.
    for (auto header = forwardedFor.rbegin(); header != forwardedFor.rend(); ++header) {
        std::string_view rest = *header;
        while (!rest.empty()) {
            auto comma = rest.rfind(',');
            std::string_view entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
            // Blank entries, as in "a,,b", are skipped and do not end the walk.
            if (trimmed(entry).empty()) continue;
            ip::address hop;
            if (!readAddress(entry, hop)) return client.to_string();
            client = hop;
            if (!trusts(client)) return client.to_string();
        }
    }
    return client.to_string();  // every hop trusted: the left-most one is as far as anyone knows
}

}  // namespace tf::server
