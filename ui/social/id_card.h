// The ID card: one soldier as the central service describes them, with the
// record, the soldier as dressed and the weapons carried, and the player's
// own line about themselves. Opened by name; drawn by the application's
// window order while `id_card_open` is set. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tln {

class App;
struct Session;
struct IdCard;

// One label and its value as the card shows them.
struct CardFigure {
    std::string label;
    std::string value;
    uint32_t colour = 0xffe8ecec;
};

// The player's code name on this server: the joined server's profile's,
// else the service's.
const std::string& own_code_name(const Session& session);

// Asks the service for the card and shows the modal on the record tab; an
// empty name does nothing.
void open_id_card(App& app, const std::string& code_name);

// What the modal shows for the name asked for: the card, the not-found
// text, or the asking text while the card is not there yet.
enum class CardView { asking, not_found, card };
CardView card_view(const Session& session, const std::string& asked);

// The record's twelve figures, row by row, the left one first.
std::vector<CardFigure> card_record_figures(const IdCard& card);
// The force's five figures with the worn parts' share; none for an unknown
// force.
std::vector<CardFigure> card_force_figures(const IdCard& card);
// The names of the worn parts the catalog knows, as many as fit above the
// tab's foot.
std::vector<std::string> card_worn_names(const IdCard& card);

// The ID card window.
void id_card_modal(App& app);

} // namespace tln
