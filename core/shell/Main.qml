import Tuvek

TuvekJambApp {
}
